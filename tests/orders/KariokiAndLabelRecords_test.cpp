#include "../support/TestElements.h"
#include "data/KariokiRecords.h"
#include "data/LabelRecords.h"
#include "elements/DummyBox.h"
#include "platform/Archive.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
// A box load of the given size.
class CTestBox : public CTestElement
{
public:
    CTestBox(float fLength, float fWidth, float fHeight) : CTestElement("BOX")
    {
        m_fLength = fLength;
        m_fWidth = fWidth;
        m_fHeight = fHeight;
    }
    float GetLength() const override { return m_fLength; }
    float GetWidth() const override { return m_fWidth; }
    float GetHeight() const override { return m_fHeight; }
    float m_fLength, m_fWidth, m_fHeight;
};

// A 3 m x 2 m x 1 m station without margins or gaps, so positions are easy to read.
struct CStation
{
    CTestElement owner{"STATION"};
    CElementList loads;
    CKariokiArrange arrange;

    explicit CStation(int nKind, int bHeightLimit = 1, float fMargin = 0.0f)
    {
        arrange.SetArea(&owner, &loads, 3.0f, 2.0f, 1.0f, 0.0f, 0.0f, 0.0f, nKind, fMargin, fMargin,
                        bHeightLimit);
    }
    ~CStation()
    {
        for (CGLElement* p : loads)
            delete p;
    }
};
} // namespace

TEST(KariokiArrange, FirstLoadGoesToTheKindsStartCorner)
{
    struct
    {
        int nKind;
        float fX, fY; // centre relative to the station's centre
    } const aCases[] = {{0, -1.2f, -0.7f}, {2, -1.2f, 0.7f}, {4, 1.2f, 0.7f}, {6, 1.2f, -0.7f}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nKind);
        CStation station(c.nKind, 1, 0.1f);
        auto* pBox = new CTestBox(0.4f, 0.4f, 0.3f);
        EXPECT_EQ(station.arrange.PlaceLoad(pBox, 0.3f), 1);
        EXPECT_NEAR(pBox->GetPositionX(), c.fX, 1e-5f);
        EXPECT_NEAR(pBox->GetPositionY(), c.fY, 1e-5f);
        EXPECT_EQ(pBox->GetParentDevice(), &station.owner);
        EXPECT_EQ(station.loads.size(), 1u);
    }
}

// Per kind: the second load follows the first along the line, the third (the line holds two)
// starts the next line in the kind's direction, at the line's start corner.
TEST(KariokiArrange, EachKindFillsItsLineAndStartsTheNextOneInItsDirections)
{
    struct SPoint
    {
        float fX, fY; // centre relative to the station's centre
    };
    struct
    {
        int nKind;
        SPoint first, second, third;
    } const aCases[] = {
        {0, {-1.0f, -0.6f}, {0.0f, -0.6f}, {-1.0f, 0.2f}},
        {1, {-1.0f, -0.6f}, {-1.0f, 0.2f}, {0.0f, -0.6f}},
        {2, {-1.0f, 0.6f}, {-1.0f, -0.2f}, {0.0f, 0.6f}},
        {3, {-1.0f, 0.6f}, {0.0f, 0.6f}, {-1.0f, -0.2f}},
        {4, {1.0f, 0.6f}, {0.0f, 0.6f}, {1.0f, -0.2f}},
        {5, {1.0f, 0.6f}, {1.0f, -0.2f}, {0.0f, 0.6f}},
        {6, {1.0f, -0.6f}, {1.0f, 0.2f}, {0.0f, -0.6f}},
        {7, {1.0f, -0.6f}, {0.0f, -0.6f}, {1.0f, 0.2f}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nKind);
        CStation station(c.nKind);
        for (const SPoint& at : {c.first, c.second, c.third})
        {
            auto* pBox = new CTestBox(1.0f, 0.8f, 0.3f);
            ASSERT_EQ(station.arrange.PlaceLoad(pBox, 0.3f), 1);
            EXPECT_NEAR(pBox->GetPositionX(), at.fX, 1e-5f);
            EXPECT_NEAR(pBox->GetPositionY(), at.fY, 1e-5f);
            EXPECT_EQ(pBox->GetPositionZ(), 0.0f);
        }
        EXPECT_EQ(station.loads.size(), 3u);
        EXPECT_EQ(station.arrange.GetState().m_bFull, 0);
    }
}

TEST(KariokiArrange, LinesLayersAndTheHeightLimit)
{
    CStation station(0);
    // Exactly as long as the free length: it does not fit along; a new line holds it across.
    auto* pLong = new CTestBox(3.0f, 1.0f, 0.5f);
    EXPECT_EQ(station.arrange.PlaceLoad(pLong, 0.5f), 1);
    EXPECT_EQ(station.arrange.GetState().m_fCursorZ, 0.0f);
    // The width is used up: a new layer, refused while the height limit is on.
    auto* pTall = new CTestBox(1.0f, 1.5f, 0.9f);
    EXPECT_EQ(station.arrange.PlaceLoad(pTall, 0.9f), 0);
    delete pTall;

    CStation unlimited(0, 0);
    for (int i = 0; i < 3; ++i)
    {
        auto* pBox = new CTestBox(1.0f, 1.5f, 5.0f);
        EXPECT_EQ(unlimited.arrange.PlaceLoad(pBox, 5.0f), 1) << i;
    }
    EXPECT_GT(unlimited.arrange.GetState().m_fCursorZ, 0.0f);
}

// Two lines of two 1 m x 0.8 m loads fill the 3 m x 2 m area; the last one marks the station full
// only when another layer of its height would not fit in the height left.
TEST(KariokiArrange, TheLoadThatEndsTheLastLineMarksTheStationFullWhenNoLayerFits)
{
    struct
    {
        float fHeight;
        std::int32_t bFull;
    } const aCases[] = {{0.6f, 1}, {0.3f, 0}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.fHeight);
        CStation station(0);
        for (int i = 0; i < 4; ++i)
        {
            ASSERT_EQ(station.arrange.PlaceLoad(new CTestBox(1.0f, 0.8f, c.fHeight), c.fHeight), 1);
            EXPECT_EQ(station.arrange.GetState().m_bFull, i < 3 ? 0 : c.bFull) << i;
        }
    }
}

// The stored form: version 1, the free sizes (length, height, width), the cursor (length, height,
// width), the layer, line-width and line-length maxima, the full flag; reading skips the version.
TEST(KariokiArrange, TheStoredStateKeepsEachValueInItsPlace)
{
    CStation station(0);
    CKariokiArrange::CState state;
    state.m_fRestLength = 1.0f;
    state.m_fRestHeight = 2.0f;
    state.m_fRestWidth = 3.0f;
    state.m_fCursorX = 4.0f;
    state.m_fCursorZ = 5.0f;
    state.m_fCursorY = 6.0f;
    state.m_fLayerHeight = 7.0f;
    state.m_fLineWidth = 8.0f;
    state.m_fLineLength = 9.0f;
    state.m_bFull = 1;
    station.arrange.SetState(state);
    CArchive out;
    station.arrange.Serialize(out);
    CArchive expected;
    expected << std::int32_t(1);
    for (float f = 1.0f; f <= 9.0f; f += 1.0f)
        expected << f;
    expected << std::int32_t(1);
    EXPECT_EQ(out.GetBuffer(), expected.GetBuffer());

    CArchive in(out.GetBuffer());
    CStation reopened(0);
    reopened.arrange.Serialize(in);
    const CKariokiArrange::CState back = reopened.arrange.GetState();
    EXPECT_EQ(back.m_fRestHeight, 2.0f);
    EXPECT_EQ(back.m_fCursorY, 6.0f);
    EXPECT_EQ(back.m_fLineLength, 9.0f);
    EXPECT_EQ(back.m_bFull, 1);
}

// A placeholder with a count holds its place for the load whose bar code it names (or for any
// load when it names none), or for a held load without a code; it must be as large as the load.
// A matched load stands where the placeholder stood and, unless held, takes its place in the
// list; an unmatched one goes on the grid beside it.
TEST(KariokiArrange, APlaceholderWithACountTakesTheLoadItsCodeAndSizeAdmit)
{
    struct
    {
        const char* pszSlotCode;
        const char* pszLoadCode;
        bool bHeld;
        float fSlotSize;
        bool bMatches, bReplaces;
    } const aCases[] = {
        {"", "X", false, 0.5f, true, true},   {"UNKNOWN", "X", false, 0.5f, true, true},
        {"X", "X", false, 0.5f, true, true},  {"X", "Y", false, 0.5f, false, false},
        {"X", "", false, 0.5f, false, false}, {"X", "UNKNOWN", true, 0.5f, true, false},
        {"X", "", true, 0.5f, true, false},   {"", "X", false, 0.3f, false, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::string(c.pszSlotCode) + "/" + c.pszLoadCode + (c.bHeld ? " held" : ""));
        CStation station(0);
        auto* pSlot = new CDummyBox;
        pSlot->SetCount(1);
        pSlot->SetBarCode(c.pszSlotCode);
        pSlot->m_fLength = pSlot->m_fWidth = pSlot->m_fHeight = c.fSlotSize;
        pSlot->SetPositionX(1.25f);
        pSlot->SetPositionY(0.75f);
        pSlot->SetPositionZ(0.5f);
        station.loads.push_back(pSlot);
        auto* pLoad = new CTestBox(0.4f, 0.4f, 0.4f);
        pLoad->SetBarCode(c.pszLoadCode);
        pLoad->SetLinkWord(c.bHeld ? 1 : 0);
        EXPECT_EQ(station.arrange.PlaceLoad(pLoad, 0.4f), 1);
        EXPECT_EQ(pLoad->GetPositionX() == 1.25f && pLoad->GetPositionY() == 0.75f &&
                      pLoad->GetPositionZ() == 0.5f,
                  c.bMatches);
        if (c.bReplaces)
        {
            EXPECT_EQ(station.loads, CElementList{pLoad}); // the placeholder is gone
            continue;
        }
        EXPECT_EQ(station.loads.front(), pSlot);
        EXPECT_EQ(station.loads.size(), c.bMatches ? 1u : 2u);
        if (c.bMatches)
            delete pLoad; // held: it stands there but is not in the station's list
    }
}

// An open slot (a placeholder of non-zero kind) as large as the load gives the load its place:
// a load takes its place in the list and the slot goes; a placeholder with a count takes its
// place and keeps the slot; a probe only takes the position. A slot too small is passed over.
TEST(KariokiArrange, AnOpenSlotGivesItsPlaceToALoadItCanHold)
{
    enum EArrival
    {
        LOAD,
        MARKED,
        PROBE
    };
    struct
    {
        EArrival eArrival;
        float fSlotSize;
        bool bInSlot;       // stands where the slot stood
        bool bReplaces;     // the list holds the arrival in the slot's place
        bool bKeepsTheSlot; // the arrival holds the slot it took over
    } const aCases[] = {
        {LOAD, 0.5f, true, true, false},
        {MARKED, 0.5f, true, true, true},
        {PROBE, 0.5f, true, false, false},
        {LOAD, 0.3f, false, false, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(static_cast<int>(&c - aCases));
        CStation station(0);
        auto* pSlot = new CDummyBox;
        pSlot->SetKind(1);
        pSlot->m_fLength = pSlot->m_fWidth = pSlot->m_fHeight = c.fSlotSize;
        pSlot->SetPositionX(1.25f);
        pSlot->SetPositionY(0.75f);
        pSlot->SetPositionZ(0.5f);
        station.loads.push_back(pSlot);
        CGLElement* pArrival = nullptr;
        CDummyBox* pBox = nullptr;
        if (c.eArrival == LOAD)
            pArrival = new CTestBox(0.4f, 0.4f, 0.4f);
        else
        {
            pArrival = pBox = new CDummyBox;
            pBox->m_fLength = pBox->m_fWidth = pBox->m_fHeight = 0.4f;
            if (c.eArrival == MARKED)
                pBox->SetCount(1);
            else
                pBox->SetCount2(1);
        }
        EXPECT_EQ(station.arrange.PlaceLoad(pArrival, 0.4f), 1);
        EXPECT_EQ(pArrival->GetPositionX() == 1.25f && pArrival->GetPositionY() == 0.75f &&
                      pArrival->GetPositionZ() == 0.5f,
                  c.bInSlot);
        if (pBox != nullptr)
        {
            EXPECT_EQ(pBox->GetTakenSlot(), c.bKeepsTheSlot ? pSlot : nullptr);
        }
        if (c.bReplaces)
            EXPECT_EQ(station.loads, CElementList{pArrival});
        else if (c.bInSlot)
        {
            EXPECT_EQ(station.loads, CElementList{pSlot});
            delete pArrival; // a probe is never kept
        }
        else
        {
            EXPECT_EQ(station.loads, (CElementList{pSlot, pArrival}));
            EXPECT_NEAR(pArrival->GetPositionX(), -1.3f, 1e-5f) << "on the grid";
        }
    }
}

TEST(KariokiArrange, APlaceholderWithASecondCountLeavesTheCursor)
{
    CStation station(0);
    auto* pProbe = new CDummyBox;
    pProbe->SetCount2(1);
    pProbe->m_fLength = pProbe->m_fWidth = pProbe->m_fHeight = 0.5f;
    const CKariokiArrange::CState before = station.arrange.GetState();
    EXPECT_EQ(station.arrange.PlaceLoad(pProbe, 0.5f), 1);
    EXPECT_EQ(station.arrange.GetState().m_fCursorX, before.m_fCursorX);
    EXPECT_EQ(station.arrange.GetState().m_fRestLength, before.m_fRestLength);
    EXPECT_TRUE(station.loads.empty());

    // A probe that needs a new line: it is placed there, the cursors and free sizes come back,
    // and the line's length maximum stays cleared as the new line left it.
    auto* pFirst = new CTestBox(2.0f, 0.5f, 0.5f);
    ASSERT_EQ(station.arrange.PlaceLoad(pFirst, 0.5f), 1);
    const CKariokiArrange::CState placed = station.arrange.GetState();
    ASSERT_EQ(placed.m_fLineLength, 2.0f);
    pProbe->m_fLength = 1.5f;
    EXPECT_EQ(station.arrange.PlaceLoad(pProbe, 0.5f), 1);
    EXPECT_NEAR(pProbe->GetPositionY(), 0.5f * 0.5f + 0.5f - 1.0f, 1e-5f);
    const CKariokiArrange::CState after = station.arrange.GetState();
    EXPECT_EQ(after.m_fCursorX, placed.m_fCursorX);
    EXPECT_EQ(after.m_fCursorY, placed.m_fCursorY);
    EXPECT_EQ(after.m_fRestLength, placed.m_fRestLength);
    EXPECT_EQ(after.m_fRestWidth, placed.m_fRestWidth);
    EXPECT_EQ(after.m_fLineWidth, placed.m_fLineWidth);
    EXPECT_EQ(after.m_fLineLength, 0.0f);
    delete pProbe;
}

// The height test first lets a reservation take the load (then it is never too high); otherwise
// only with the height limit on is a load taller than the free height refused. Back to the origin
// the cursor is at 0, 0, 0 with the whole height free; the free length and width stay.
TEST(KariokiArrange, HeightTestAndBackToTheOrigin)
{
    struct
    {
        int bHeightLimit;
        float fLoadHeight;
        bool bReservation;
        bool bTooHigh;
    } const aCases[] = {
        {1, 1.5f, false, true},  {1, 0.5f, false, false}, {1, 1.0f, false, false},
        {0, 1.5f, false, false}, {1, 1.5f, true, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(static_cast<int>(&c - aCases));
        CStation station(0, c.bHeightLimit);
        CDummyBox* pSlot = nullptr;
        if (c.bReservation)
        {
            pSlot = new CDummyBox;
            pSlot->SetCount(1);
            pSlot->m_fLength = pSlot->m_fWidth = pSlot->m_fHeight = 2.0f;
            station.loads.push_back(pSlot);
        }
        auto* pLoad = new CTestBox(0.5f, 0.5f, c.fLoadHeight);
        EXPECT_EQ(station.arrange.IsTooHigh(pLoad), c.bTooHigh);
        if (c.bReservation)
            EXPECT_EQ(station.loads, CElementList{pLoad}); // it took the reservation's place
        else
            delete pLoad;
    }

    CStation station(0, 0);
    for (int i = 0; i < 3; ++i) // the third one opens a second layer
        ASSERT_EQ(station.arrange.PlaceLoad(new CTestBox(1.0f, 1.5f, 0.4f), 0.4f), 1);
    const CKariokiArrange::CState placed = station.arrange.GetState();
    ASSERT_GT(placed.m_fCursorZ, 0.0f);
    station.arrange.ResetToOrigin();
    const CKariokiArrange::CState origin = station.arrange.GetState();
    EXPECT_EQ(origin.m_fCursorX, 0.0f);
    EXPECT_EQ(origin.m_fCursorY, 0.0f);
    EXPECT_EQ(origin.m_fCursorZ, 0.0f);
    EXPECT_EQ(origin.m_fRestHeight, 1.0f);
    EXPECT_EQ(origin.m_fRestLength, placed.m_fRestLength);
    EXPECT_EQ(origin.m_fRestWidth, placed.m_fRestWidth);
}

// A pair takes further bits only while it has none of them and keeps the count it was made
// with; removals answer whether there was something to remove. A return owed again is not done
// until it has all come back; keys the table does not hold change nothing.
TEST(KariokiTables, PairsNamesAndReturnsAnswerAsTheyChange)
{
    CKariokiJobRequestTable table;
    EXPECT_EQ(table.AddPairType("A", "B", 0x10, 2), 1);
    EXPECT_EQ(table.AddPairType("A", "B", 0x20 | 0x10, 5), 0);
    EXPECT_FALSE(table.HasPairType("A", "B", 0x20));
    EXPECT_EQ(table.AddPairType("A", "B", 0x40, 5), 1);
    EXPECT_TRUE(table.HasPairType("A", "B", 0x40));
    EXPECT_TRUE(table.HasPairType("A", "B", 0x10));
    const auto* pGroup = static_cast<const CMapStringToOb*>(*table.m_PairMap.Find("B"));
    EXPECT_EQ(static_cast<const CJobRequestTypeInfo*>(*pGroup->Find("A"))->m_nCount, 2);
    EXPECT_FALSE(table.HasPairType("B", "A", 0x10)); // the pair is ordered
    EXPECT_EQ(table.RemovePair("A", "B"), 1);
    EXPECT_EQ(table.RemovePair("A", "B"), 0);
    EXPECT_EQ(table.RemoveGroup("B"), 1); // the group stays until it is removed itself
    EXPECT_EQ(table.RemoveGroup("B"), 0);

    table.AddJobRequestType("L", 0x2 | 0x100);
    EXPECT_EQ(table.RemoveJobRequestType("L", 0x2), 1);
    EXPECT_FALSE(table.HasJobRequestType("L", 0x2));
    EXPECT_TRUE(table.HasJobRequestType("L", 0x100));
    EXPECT_EQ(table.RemoveName("L"), 1);
    EXPECT_EQ(table.RemoveName("L"), 0);
    EXPECT_FALSE(table.HasJobRequestType("L", 0x100));

    CKariokiOriconReturnTable returns;
    returns.AddReturn("PALLET", "C1", 1);
    returns.SubtractReturn("PALLET", "C1", 1);
    EXPECT_EQ(returns.IsAllReturned("PALLET"), 1);
    returns.AddReturn("PALLET", "C1", 2); // owed again: not done, the count added to 0
    EXPECT_EQ(returns.IsAllReturned("PALLET"), 0);
    returns.SubtractReturn("PALLET", "C1", 1);
    EXPECT_EQ(returns.IsAllReturned("PALLET"), 0);
    returns.SubtractReturn("PALLET", "OTHER", 5);
    returns.SubtractReturn("NOBODY", "C1", 5);
    EXPECT_EQ(returns.IsAllReturned("PALLET"), 0);
    returns.SubtractReturn("PALLET", "C1", 1);
    EXPECT_EQ(returns.IsAllReturned("PALLET"), 1);
    EXPECT_EQ(returns.FindOwnerKey("OTHER"), "");
    returns.Clear();
    EXPECT_EQ(returns.IsAllReturned("PALLET"), 0);
    EXPECT_EQ(returns.FindOwnerKey("C1"), "");
}

TEST(KariokiTables, RequestKindsPairsAndReturns)
{
    CKariokiJobRequestTable table;
    table.AddJobRequestType("L", 0x2);
    table.AddJobRequestType("L", 0x2 | 0x8); // one of the bits is set: nothing changes
    EXPECT_FALSE(table.HasJobRequestType("L", 0x8));
    table.AddJobRequestType("L", 0x8);
    EXPECT_TRUE(table.HasJobRequestType("L", 0x8));
    EXPECT_EQ(table.RemoveJobRequestType("NONE", 0x2), 0);
    EXPECT_EQ(table.AddPairType("A", "B", 0x10, 2), 1);
    EXPECT_EQ(table.AddPairType("A", "B", 0x10, 2), 0);
    EXPECT_TRUE(table.HasPairType("A", "B", 0x10));
    // The tables and their entries never look at their version word.
    for (const std::int32_t nVersion : {2, 0, 3})
    {
        table.m_nVersion = nVersion;
        CArchive out;
        out.WriteObject(&table);
        CArchive in(out.GetBuffer());
        std::unique_ptr<CObject> pCopy(in.ReadObject(RUNTIME_CLASS(CKariokiJobRequestTable)));
        EXPECT_TRUE(static_cast<CKariokiJobRequestTable*>(pCopy.get())->HasPairType("A", "B", 0x10))
            << nVersion;
    }
    EXPECT_EQ(table.RemoveGroup("B"), 1);
    EXPECT_FALSE(table.HasPairType("A", "B", 0x10));

    CKariokiOriconReturnTable returns;
    EXPECT_EQ(returns.IsAllReturned("PALLET"), 0);
    returns.AddReturn("PALLET", "C1", 2);
    EXPECT_EQ(returns.IsAllReturned("PALLET"), 0);
    EXPECT_EQ(returns.FindOwnerKey("C1"), "PALLET");
    returns.SubtractReturn("PALLET", "C1", 3);
    EXPECT_EQ(returns.IsAllReturned("PALLET"), 1);
    returns.AddReturn("EMPTY", "C2", 0);
    returns.SubtractReturn("EMPTY", "C2", 0);
    returns.RemoveOwner("PALLET");
    EXPECT_EQ(returns.IsAllReturned("PALLET"), 0);
    returns.m_ReturnMap.SetAt("BARE", new CMapStringToOb); // a pallet without children
    EXPECT_EQ(returns.IsAllReturned("BARE"), 1);
}

TEST(LabelRecords, CopiesAreIndependentAndUnarchivedTextsReadBackEmpty)
{
    auto pHome = std::make_unique<CLabelInfoOfOneHome>();
    pHome->m_strHome = "HOME";
    auto* pProduct = new CLabelInfoOfOneProduct;
    pProduct->m_strProduct = "P";
    pProduct->AddLabel("a", "b", 1);
    pHome->m_Products.AddTail(pProduct);
    // The label records never look at their version word: a home stored with other version
    // words reads alike.
    pHome->m_nVersion = 3;
    pProduct->m_nVersion = 0;
    static_cast<CLabelInfoOfOneLabel*>(pProduct->m_Labels.GetHead())->m_nVersion = 2;
    CArchive homeOut;
    homeOut.WriteObject(pHome.get());
    CArchive homeIn(homeOut.GetBuffer());
    std::unique_ptr<CObject> pHomeRead(homeIn.ReadObject(RUNTIME_CLASS(CLabelInfoOfOneHome)));
    ASSERT_NE(pHomeRead, nullptr);
    EXPECT_EQ(static_cast<CLabelInfoOfOneHome*>(pHomeRead.get())->m_Products.GetCount(), 1u);

    const CLabelInfoOfOneHome copy(*pHome);
    pHome.reset();
    ASSERT_EQ(copy.m_Products.GetCount(), 1u);
    const auto* pCopied = static_cast<const CLabelInfoOfOneProduct*>(copy.m_Products.GetHead());
    ASSERT_EQ(pCopied->m_Labels.GetCount(), 1u);
    EXPECT_EQ(static_cast<const CLabelInfoOfOneLabel*>(pCopied->m_Labels.GetHead())->m_strText2,
              "b");

    CLabelData data;
    for (std::size_t i = 0; i < data.m_aTexts.size(); ++i)
        data.m_aTexts[i] = "t" + std::to_string(i + 1);
    CArchive out;
    out.WriteObject(&data);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CLabelData> pRead(
        static_cast<CLabelData*>(in.ReadObject(RUNTIME_CLASS(CLabelData))));
    for (int n : {2, 3, 4, 6, 9, 12})
        EXPECT_EQ(pRead->m_aTexts[static_cast<std::size_t>(n - 1)], "") << n;
    EXPECT_EQ(pRead->m_aTexts[16], "t17");
}

// Each plain record is stored as its fields in its own order: text n as "t<n>", the integer, and
// list k holding k records, read back by hand in the order the record gives.
TEST(LabelRecords, PlainRecordsStoreTheirFieldsInTheirOwnOrder)
{
    constexpr int I = 0, L1 = -1, L2 = -2, L3 = -3;
    struct Case
    {
        const char* pszName;
        CPlainRecord* (*pfnMake)();
        std::vector<int> order;
    };
    const Case aCases[] = {
        {"CLabelData",
         [] { return static_cast<CPlainRecord*>(new CLabelData); },
         {1, 5, 7, 8, 10, 11, 13, 14, 15, 16, 17}},
        {"CLabelDataInfo1",
         [] { return static_cast<CPlainRecord*>(new CLabelDataInfo1); },
         {1, 2, 3, 4, 5, 6, 7, 10, 8, 9, 11, 12, L1}},
        {"CLabelDataInfoEntry",
         [] { return static_cast<CPlainRecord*>(new CLabelDataInfoEntry); },
         {1, 2, 3, 4, 5, 6, L1}},
        {"CLabelDataTemp", [] { return static_cast<CPlainRecord*>(new CLabelDataTemp); }, {L1}},
        {"CLabelInfo", [] { return static_cast<CPlainRecord*>(new CLabelInfo); }, {1, 2, 4}},
        {"CShkaDataTemp", [] { return static_cast<CPlainRecord*>(new CShkaDataTemp); }, {L1}},
        {"CShkaLabel", [] { return static_cast<CPlainRecord*>(new CShkaLabel); }, {2, 1}},
        {"CShkaSijiData",
         [] { return static_cast<CPlainRecord*>(new CShkaSijiData); },
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"CShkoDataInfo",
         [] { return static_cast<CPlainRecord*>(new CShkoDataInfo); },
         {L2, L3, L1}},
        {"CShkoDataListEntry",
         [] { return static_cast<CPlainRecord*>(new CShkoDataListEntry); },
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, I, L1}},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        std::unique_ptr<CPlainRecord> pRecord(c.pfnMake());
        for (std::size_t n = 0; n < pRecord->m_aTexts.size(); ++n)
            pRecord->m_aTexts[n] = "t" + std::to_string(n + 1);
        pRecord->m_nValue = 77;
        for (int k = 1; k <= 3; ++k)
            for (int n = 0; n < k; ++n)
                pRecord->m_Lists[k - 1].AddTail(new CLabelInfo);
        CArchive out;
        pRecord->Serialize(out);
        CArchive in(out.GetBuffer());
        CObList aRead[3]; // kept until the archive is done with, as a reader keeps its records
        for (int nItem : c.order)
        {
            if (nItem > 0)
            {
                std::string strText;
                in.Field(strText);
                EXPECT_EQ(strText, "t" + std::to_string(nItem));
            }
            else if (nItem == I)
            {
                std::int32_t nValue = 0;
                in.Field(nValue);
                EXPECT_EQ(nValue, 77);
            }
            else
            {
                CObList& list = aRead[-nItem - 1];
                SerializeOwnedObList(in, list);
                EXPECT_EQ(list.GetCount(), static_cast<std::size_t>(-nItem)) << nItem;
            }
        }
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        for (CObList& list : aRead)
            DeleteObListObjects(list);
    }
}

TEST(SmallRecords, NameListsAndOlderMachineProcesses)
{
    CStringToStringListJMTable table;
    EXPECT_EQ(table.AddUniqueValue("N", "v"), 1);
    EXPECT_EQ(table.AddUniqueValue("N", "v"), 0);
    std::vector<std::string> aValues;
    ASSERT_TRUE(table.Lookup("N", aValues));
    EXPECT_EQ(aValues.size(), 1u);
    EXPECT_EQ(table.RemoveValue("N", "v"), 1);
    EXPECT_FALSE(table.Lookup("N", aValues));
    EXPECT_EQ(table.RemoveName("N"), 0);
    // Duplicates are kept; a removal takes the first of them; the table reads back whole.
    table.AddValue("M", "a");
    table.AddValue("M", "b");
    table.AddValue("M", "a");
    EXPECT_EQ(table.RemoveValue("M", "a"), 1);
    EXPECT_EQ(table.RemoveValue("M", "x"), 0);
    ASSERT_TRUE(table.Lookup("M", aValues));
    EXPECT_EQ(aValues, (std::vector<std::string>{"b", "a"}));
    CArchive tableOut;
    table.Serialize(tableOut);
    // Stored as version 1, then the map: count, and per name the name and its list object.
    CArchive tableExpected;
    CStringList expectedList;
    expectedList.m_aTexts = {"b", "a"};
    tableExpected << std::int32_t(1);
    tableExpected.WriteCount(1);
    tableExpected << std::string("M");
    tableExpected.WriteObject(&expectedList);
    EXPECT_EQ(tableOut.GetBuffer(), tableExpected.GetBuffer());
    CArchive tableIn(tableOut.GetBuffer());
    CStringToStringListJMTable tableRead;
    tableRead.Serialize(tableIn);
    ASSERT_TRUE(tableRead.Lookup("M", aValues));
    EXPECT_EQ(aValues, (std::vector<std::string>{"b", "a"}));
    table.Clear();
    EXPECT_FALSE(table.Lookup("M", aValues));
    EXPECT_EQ(table.RemoveName("M"), 0);

    // A missing product is stored as version, product code, quantity and reads back alike.
    CMissingProductInfo missing;
    missing.Set("P-7", 12);
    CArchive missingOut;
    missing.Serialize(missingOut);
    CArchive missingExpected;
    missingExpected << std::int32_t(1) << std::string("P-7") << std::int32_t(12);
    EXPECT_EQ(missingOut.GetBuffer(), missingExpected.GetBuffer());
    CArchive missingIn(missingOut.GetBuffer());
    CMissingProductInfo missingRead;
    missingRead.Serialize(missingIn);
    std::string strCode;
    int nQuantity = 0;
    missingRead.Get(strCode, nQuantity);
    EXPECT_EQ(strCode, "P-7");
    EXPECT_EQ(nQuantity, 12);

    CArchive v1;
    v1 << std::int32_t(1) << std::int32_t(1) << std::int32_t(1) << std::string("STEP")
       << std::int32_t(9) << std::int32_t(0) << 2.5f;
    CArchive in(v1.GetBuffer());
    CMachineProcess process;
    process.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    ASSERT_EQ(process.m_StepsA.size(), 1u);
    EXPECT_EQ(process.m_StepsA[0].m_nValues[0], 9);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(process.m_StepsA[0].m_nValues[i], 0);
    EXPECT_EQ(process.m_fTime, 2.5f);
}

// A process is stored at version 3 with each step's values in the order 1, 2, 3, 5, 4; a
// version-2 record lacks value 4, and the steps read join those the lists already hold. A detail
// record is stored as name, numbers, attached object and scale; one of version 1 has no scale.
TEST(SmallRecords, ProcessStepsAndDetailRecordsKeepTheirStoredOrder)
{
    CMachineProcess process;
    CMachineProcess::CStep step;
    step.m_strName = "S";
    for (int i = 0; i < 5; ++i)
        step.m_nValues[i] = i + 1;
    process.m_StepsB.push_back(step);
    CArchive out;
    process.Serialize(out);
    CArchive expected;
    expected << std::int32_t(3) << std::int32_t(1) << std::int32_t(0) << std::int32_t(1)
             << std::string("S") << std::int32_t(1) << std::int32_t(2) << std::int32_t(3)
             << std::int32_t(5) << std::int32_t(4) << 10.0f;
    EXPECT_EQ(out.GetBuffer(), expected.GetBuffer());

    CArchive v2;
    v2 << std::int32_t(2) << std::int32_t(0) << std::int32_t(1) << std::string("S2")
       << std::int32_t(6) << std::int32_t(7) << std::int32_t(8) << std::int32_t(9)
       << std::int32_t(0) << 1.5f;
    CArchive in(v2.GetBuffer());
    process.m_StepsA.push_back(step);
    process.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(process.m_bEnabled, 0);
    ASSERT_EQ(process.m_StepsA.size(), 2u);
    EXPECT_EQ(process.m_StepsA[0].m_strName, "S");
    const std::int32_t aRead[5] = {6, 7, 8, 0, 9};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(process.m_StepsA[1].m_nValues[i], aRead[i]) << i;
    EXPECT_EQ(process.m_StepsB.size(), 1u);
    EXPECT_EQ(process.m_fTime, 1.5f);

    CThreeDDetailInfo detail;
    EXPECT_EQ(detail.m_fScale[2], 1.0f);
    detail.m_strName = "D";
    detail.m_nNumbers[11] = 12;
    detail.m_fScale[0] = 2.0f;
    CArchive detailOut;
    detail.Serialize(detailOut);
    CArchive detailExpected;
    detailExpected << std::int32_t(2) << std::string("D");
    for (int i = 0; i < 12; ++i)
        detailExpected << std::int32_t(i == 11 ? 12 : 0);
    detailExpected.WriteObject(nullptr);
    detailExpected << 2.0f << 1.0f << 1.0f;
    EXPECT_EQ(detailOut.GetBuffer(), detailExpected.GetBuffer());

    CArchive v1;
    v1 << std::int32_t(1) << std::string("OLD");
    for (int i = 0; i < 12; ++i)
        v1 << std::int32_t(i);
    v1.WriteObject(nullptr);
    CArchive v1In(v1.GetBuffer());
    CThreeDDetailInfo old;
    old.Serialize(v1In);
    EXPECT_EQ(v1In.GetBytesLeft(), 0u);
    EXPECT_EQ(old.m_strName, "OLD");
    EXPECT_EQ(old.m_nNumbers[11], 11);
    EXPECT_EQ(old.m_pAttached, nullptr);
    for (float f : old.m_fScale)
        EXPECT_EQ(f, 1.0f);
}
