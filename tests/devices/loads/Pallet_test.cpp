#include "devices/conveyors/GLConveyer.h"
#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/loads/PalletizingStation.h"
#include "devices/storage/GLKarioki.h"
#include "devices/storage/GLRack.h"
#include "document/QoremuDoc.h"
#include "elements/DummyBox.h"
#include "elements/TypeDefaults.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace
{
class PalletTest : public ::testing::Test
{
protected:
    void SetUp() override { m_pPallet = AddTo<CGLPallet>(m_doc, "PALLET_"); }
    CGLBox* Box(const std::string& strCode = "b", float L = 0.3f, float W = 0.3f, float H = 0.2f)
    {
        std::string strName;
        const int nId = m_doc.NewElementName("BOX_", strName);
        auto* p = new CGLBox(0, 0, 0, strName, strCode, nId, L, H, W, 1, 0, 0, nullptr);
        p->SetDocument(&m_doc);
        m_doc.AddElement(p, true);
        return p;
    }
    CQoremuDoc m_doc;
    CGLPallet* m_pPallet = nullptr;
};
} // namespace

TEST_F(PalletTest, StandardChildrenGoThreeByThreeThenASecondLayer)
{
    m_pPallet->SetYGap(0.05f);
    std::vector<CGLBox*> a;
    for (int i = 0; i < 10; ++i)
    {
        a.push_back(Box());
        ASSERT_EQ(m_pPallet->AddBox(a.back()), 1) << i;
    }
    const float fStart = 1.0f / 30.0f;
    for (int i = 0; i < 9; ++i)
    {
        SCOPED_TRACE(i);
        // 0.32 per child along a row and across rows, from 1/30, centred on the pallet.
        EXPECT_NEAR(a[i]->GetPositionX(), fStart + (i % 3) * 0.32f + 0.15f - 0.5f, 1e-5);
        EXPECT_NEAR(a[i]->GetPositionY(), fStart + (i / 3) * 0.32f + 0.15f - 0.5f, 1e-5);
        EXPECT_EQ(a[i]->GetPositionZ(), 0.0f);
        EXPECT_EQ(a[i]->GetParentDevice(), m_pPallet);
    }
    EXPECT_NEAR(a[9]->GetPositionZ(), 0.25f, 1e-6); // 0.2 + YGap
    EXPECT_NEAR(a[9]->GetPositionX(), a[0]->GetPositionX(), 1e-6);
    EXPECT_FALSE(m_pPallet->IsFullMark());
}

// Form 5 keeps 0.15 of the length free at a row's end: standard children go two to a row there,
// three in any other form, and each new row starts again at 1/30 of the length.
TEST_F(PalletTest, FormFiveLeavesAWiderRowEndAndTakesTwoChildrenToARow)
{
    const struct
    {
        int nForm, nPerRow;
    } aCases[] = {{0, 3}, {4, 3}, {5, 2}, {6, 3}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "form " << c.nForm);
        CGLPallet* pPallet = AddTo<CGLPallet>(m_doc, "PALLET_");
        pPallet->SetForm(c.nForm);
        std::vector<CGLBox*> a;
        for (int i = 0; i < 2 * c.nPerRow; ++i)
        {
            a.push_back(Box());
            ASSERT_EQ(pPallet->AddBox(a.back()), 1);
        }
        const float fStart = 1.0f / 30.0f;
        for (int i = 0; i < 2 * c.nPerRow; ++i)
        {
            const int nRow = i / c.nPerRow, nPlace = i % c.nPerRow;
            EXPECT_NEAR(a[i]->GetPositionX(), fStart + nPlace * 0.32f + 0.15f - 0.5f, 1e-5) << i;
            EXPECT_NEAR(a[i]->GetPositionY(), fStart + nRow * 0.32f + 0.15f - 0.5f, 1e-5) << i;
        }
    }
}

TEST_F(PalletTest, LimitRefusesTheLayerAboveTheHeightAndMarksFull)
{
    // Height 0.5: the second layer (0.2 .. 0.4) fits, a third does not.
    m_pPallet->SetHeight(0.5f);
    m_pPallet->SetLimit(1);
    int nTaken = 0;
    for (int i = 0; i < 30; ++i)
        if (m_pPallet->GetFreeRoom(nullptr, nullptr) > 0.0f && m_pPallet->AddBox(Box()) == 1)
            ++nTaken;
    EXPECT_EQ(nTaken, 18);
    EXPECT_TRUE(m_pPallet->IsFullMark());
    EXPECT_EQ(m_pPallet->GetFreeRoom(nullptr, nullptr), 0.0f);

    // Without Limit the pallet takes loads above its own height.
    CGLPallet* pOpen = AddTo<CGLPallet>(m_doc, "PALLET_");
    pOpen->SetHeight(0.3f);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(pOpen->AddBox(Box()), 1);
    EXPECT_FALSE(pOpen->IsFullMark());
}

// A pallet whose Limit is set (as a user sets it, by the property) keeps it in a saved model:
// opened again it still refuses the layer above its height, and one without it still does not.
TEST_F(PalletTest, ASavedModelKeepsThePalletsLimit)
{
    m_pPallet->SetHeight(0.5f);
    CMessageParam on;
    on.SetBool(1);
    ASSERT_TRUE(SetClassPropertyValue(m_pPallet, "Limit", on));
    CGLPallet* pOpen = AddTo<CGLPallet>(m_doc, "PALLET_");
    pOpen->SetHeight(0.5f);
    CQoremuDoc copy;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(m_doc, copy, strError)) << strError;
    for (CGLPallet* pOriginal : {m_pPallet, pOpen})
    {
        auto* p = dynamic_cast<CGLPallet*>(copy.FindElement(pOriginal->GetName()));
        ASSERT_NE(p, nullptr);
        const bool bLimited = pOriginal == m_pPallet;
        SCOPED_TRACE(bLimited ? "with Limit" : "without");
        EXPECT_EQ(p->GetLimit(), bLimited ? 1 : 0);
        int nTaken = 0;
        for (int i = 0; i < 30; ++i)
        {
            std::string strName;
            const int nId = copy.NewElementName("BOX_", strName);
            auto* pBox = new CGLBox(0, 0, 0, strName, "b", nId, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
            pBox->SetDocument(&copy);
            copy.AddElement(pBox, true);
            if (p->GetFreeRoom(nullptr, nullptr) > 0.0f && p->AddBox(pBox) == 1)
                ++nTaken;
        }
        EXPECT_EQ(nTaken, bLimited ? 18 : 30);
    }
    copy.CloseDocument();
}

// A pallet saved half laid out goes on in the reopened model where it stood: the next loads take
// the places they take on the unsaved pallet, and it becomes FULL at the same load.
TEST_F(PalletTest, APalletSavedHalfLaidOutGoesOnAsTheUnsavedOne)
{
    m_pPallet->SetHeight(0.5f);
    m_pPallet->SetLimit(1);
    m_pPallet->SetXGap(0.05f);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(m_pPallet->AddBox(Box("b", 0.3f, 0.25f, 0.2f)), 1);
    CQoremuDoc copy;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(m_doc, copy, strError)) << strError;
    auto* pCopy = dynamic_cast<CGLPallet*>(copy.FindElement(m_pPallet->GetName()));
    ASSERT_NE(pCopy, nullptr);
    ASSERT_EQ(pCopy->m_WorkList.size(), 5u);
    for (int i = 0; i < 20; ++i)
    {
        SCOPED_TRACE(i);
        std::string strName;
        const int nId = copy.NewElementName("BOX_", strName);
        auto* pBox = new CGLBox(0, 0, 0, strName, "b", nId, 0.3f, 0.2f, 0.25f, 1, 0, 0, nullptr);
        pBox->SetDocument(&copy);
        copy.AddElement(pBox, true);
        CGLBox* pOriginal = Box("b", 0.3f, 0.25f, 0.2f);
        const int nTaken = m_pPallet->AddBox(pOriginal);
        EXPECT_EQ(pCopy->AddBox(pBox), nTaken);
        EXPECT_EQ(pCopy->IsFullMark(), m_pPallet->IsFullMark());
        if (nTaken == 1)
        {
            EXPECT_FLOAT_EQ(pBox->GetPositionX(), pOriginal->GetPositionX());
            EXPECT_FLOAT_EQ(pBox->GetPositionY(), pOriginal->GetPositionY());
            EXPECT_FLOAT_EQ(pBox->GetPositionZ(), pOriginal->GetPositionZ());
        }
    }
    EXPECT_TRUE(pCopy->IsFullMark());
    copy.CloseDocument();
}

TEST_F(PalletTest, LayerOverflowUnderLimitSetsActionValueMinusOne)
{
    m_pPallet->SetHeight(0.3f);
    m_pPallet->SetLimit(1);
    // The ninth child leaves no room for a further row or layer: FULL.
    for (int i = 0; i < 9; ++i)
        ASSERT_EQ(m_pPallet->AddBox(Box()), 1);
    EXPECT_TRUE(m_pPallet->IsFullMark());
    EXPECT_EQ(m_pPallet->m_fRoomLength, 10.0f);
    // A load placed all the same would open a layer above the height: refused, action value -1.
    EXPECT_EQ(m_pPallet->PlaceChild(Box(), 0), 0);
    EXPECT_EQ(m_pPallet->m_fRoomLength, -1.0f);
    EXPECT_EQ(m_pPallet->GetFreeRoom(nullptr, nullptr), 0.0f);
}

TEST_F(PalletTest, WideLoadInTheFirstRowIsCentredAcross)
{
    CGLBox* p = Box("w", 0.3f, 1.4f, 0.2f);
    ASSERT_EQ(m_pPallet->AddBox(p), 1);
    EXPECT_EQ(p->GetPositionY(), 0.0f);
}

TEST_F(PalletTest, MaxCountAndReservations)
{
    struct
    {
        const char* pszReserved;
        const char* pszLoad;
        bool bAccepted;
        bool bIntoTheReservation;
    } const aCases[] = {
        {"B", "B", true, true},        // the reserved load has its place
        {"B", "C", false, false},      // the reservation counts as occupied
        {"", "C", true, true},         // reserved for any load
        {"UNKOWN", "C", false, false}, // any load in fitting, but occupied for counting
        {"UNKNOWN", "C", true, false}, // free for counting, but fitted only by its own code
        {"UNKNOWN", "UNKNOWN", true, true},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::string(c.pszReserved) + "/" + c.pszLoad);
        CGLPallet* pPallet = AddTo<CGLPallet>(m_doc, "PALLET_");
        pPallet->SetMaxCount(2);
        ASSERT_EQ(pPallet->AddBox(Box("A")), 1);
        ASSERT_EQ(pPallet->AddReservation(true, false, c.pszReserved, 0, 0, 0), 1);
        CGLBox* pLoad = Box(c.pszLoad);
        EXPECT_EQ(pPallet->GetFreeRoom(nullptr, pLoad) > 0.0f, c.bAccepted);
        EXPECT_EQ(pPallet->AddBox(pLoad) == 1, c.bAccepted);
        if (c.bIntoTheReservation)
        {
            // It took the reservation's place: two real children, no dummy left.
            EXPECT_EQ(pPallet->m_WorkList.size(), 2u);
            EXPECT_EQ(pPallet->CountRealChildren(), 2);
            EXPECT_EQ(pPallet->IsFull(), 1);
        }
        else if (c.bAccepted)
        {
            // Placed in the grid beside the reservation, which stays.
            EXPECT_EQ(pPallet->m_WorkList.size(), 3u);
            EXPECT_EQ(pPallet->CountRealChildren(), 2);
        }
    }
}

TEST_F(PalletTest, AReservationWithoutABarcodeKeepsTheDefaultCodeAndIsTakenByThatCode)
{
    // A reservation given no bar code keeps the element's "UNKNOWN": free for counting, so a
    // load of another code goes beside it; a load of that code takes its place.
    m_pPallet->SetMaxCount(2);
    ASSERT_EQ(m_pPallet->AddReservation(false, false, "", 0, 0, 0), 1);
    ASSERT_EQ(m_pPallet->AddBox(Box("X")), 1);
    EXPECT_EQ(m_pPallet->m_WorkList.size(), 2u);
    EXPECT_EQ(m_pPallet->IsComplete(), 0);
    ASSERT_EQ(m_pPallet->AddBox(Box("UNKNOWN")), 1);
    EXPECT_EQ(m_pPallet->CountRealChildren(), 2);
    EXPECT_EQ(m_pPallet->m_WorkList.size(), 2u);
}

TEST_F(PalletTest, AChildsTraceCodesGoToThePalletWhichKeepsItsOwn)
{
    m_pPallet->m_TraceCodes.SetAt("K1", "pallet");
    CGLBox* pBox = Box("A");
    pBox->m_TraceCodes.SetAt("K1", "box");
    pBox->m_TraceCodes.SetAt("K2", "box");
    pBox->m_Memo.SetAt("NOTE", "x");
    ASSERT_EQ(m_pPallet->AddBox(pBox), 1);
    ASSERT_NE(m_pPallet->m_TraceCodes.Find("K2"), nullptr);
    EXPECT_EQ(*m_pPallet->m_TraceCodes.Find("K1"), "pallet"); // a code it has is kept
    EXPECT_EQ(m_pPallet->m_Memo.Find("NOTE"), nullptr);       // named values stay the box's
    // A pallet standing on a pallet hands on its own codes and its children's.
    auto* pOuter = AddTo<CGLPallet>(m_doc, "PALLET_");
    ASSERT_EQ(pOuter->AddBox(m_pPallet), 1);
    std::vector<std::string> aCodes;
    for (const auto& [strKey, strValue] : pOuter->m_TraceCodes)
        aCodes.push_back(strKey + "=" + strValue);
    EXPECT_EQ(aCodes, (std::vector<std::string>{"K1=pallet", "K2=box"}));
}

TEST_F(PalletTest, PlaceholdersKeepPlacesUntilTheLastRealChildGoes)
{
    m_pPallet->SetCompactOnRemoval(0);
    CGLBox* p1 = Box("P1");
    CGLBox* p2 = Box("P2");
    m_pPallet->AddBox(p1);
    m_pPallet->AddBox(p2);
    const float x1 = p1->GetPositionX();
    CGLElement* pTaken = nullptr;
    ASSERT_EQ(m_pPallet->FindWorkByBarCode(&pTaken, "P1"), 1);
    EXPECT_EQ(pTaken, p1);
    ASSERT_EQ(m_pPallet->m_WorkList.size(), 2u);
    EXPECT_TRUE(CGLPallet::IsPlaceholder(m_pPallet->m_WorkList[0]));
    EXPECT_EQ(m_pPallet->GetPlaceholderCount(), 1);

    // A load no larger than the placeholder takes its place.
    CGLBox* p3 = Box("P3", 0.25f, 0.25f, 0.2f);
    m_pPallet->AddBox(p3);
    EXPECT_EQ(m_pPallet->m_WorkList[0], p3);
    EXPECT_FLOAT_EQ(p3->GetPositionX(), x1);
    EXPECT_EQ(m_pPallet->GetPlaceholderCount(), 0);

    // Taking every real child leaves nothing behind.
    m_pPallet->FindWorkByBarCode(&pTaken, "P3");
    m_pPallet->FindWorkByBarCode(&pTaken, "P2");
    EXPECT_TRUE(m_pPallet->m_WorkList.empty());
    EXPECT_EQ(m_pPallet->GetPlaceholderCount(), 0);
}

// A full pallet that gives up a child by its bar code is no longer full: the child leaves a blue
// placeholder of its own size at its place, beside the red reservation.
TEST_F(PalletTest, AChildTakenByBarCodeLeavesABluePlaceholderAndThePalletIsNoLongerFull)
{
    m_pPallet->SetHeight(0.3f);
    m_pPallet->SetLimit(1);
    m_pPallet->SetCompactOnRemoval(0);
    ASSERT_EQ(m_pPallet->AddReservation(true, false, "R", 0, 0, 0), 1);
    std::vector<CGLBox*> boxes;
    while (!m_pPallet->IsFullMark() && boxes.size() < 20)
    {
        boxes.push_back(Box("B" + std::to_string(boxes.size()), 0.3f, 0.25f, 0.2f));
        ASSERT_EQ(m_pPallet->AddBox(boxes.back()), 1);
    }
    ASSERT_TRUE(m_pPallet->IsFullMark());
    EXPECT_EQ(m_pPallet->GetFreeRoom(nullptr, nullptr), 0.0f);
    CGLBox* pChild = boxes[1];
    CGLElement* pTaken = nullptr;
    ASSERT_EQ(m_pPallet->FindWorkByBarCode(&pTaken, "B1"), 1);
    EXPECT_EQ(pTaken, pChild);
    EXPECT_FALSE(m_pPallet->IsFullMark());
    EXPECT_GT(m_pPallet->GetFreeRoom(nullptr, nullptr), 0.0f);

    CGLElement* pReservation = m_pPallet->m_WorkList[0];
    CGLElement* pPlaceholder = m_pPallet->m_WorkList[2];
    ASSERT_TRUE(CGLPallet::IsReservation(pReservation));
    ASSERT_TRUE(CGLPallet::IsPlaceholder(pPlaceholder));
    const struct
    {
        CGLElement* p;
        float r, g, b;
    } aColours[] = {{pReservation, 0.8f, 0.0f, 0.0f}, {pPlaceholder, 0.0f, 0.0f, 0.8f}};
    for (const auto& c : aColours)
    {
        EXPECT_FLOAT_EQ(c.p->GetColor1R(), c.r);
        EXPECT_FLOAT_EQ(c.p->GetColor1G(), c.g);
        EXPECT_FLOAT_EQ(c.p->GetColor1B(), c.b);
    }
    EXPECT_FLOAT_EQ(pPlaceholder->GetLength(), 0.3f);
    EXPECT_FLOAT_EQ(pPlaceholder->GetWidth(), 0.25f);
    EXPECT_FLOAT_EQ(pPlaceholder->GetHeight(), 0.2f);
    EXPECT_FLOAT_EQ(pPlaceholder->GetPositionX(), pChild->GetPositionX());
    EXPECT_FLOAT_EQ(pPlaceholder->GetPositionY(), pChild->GetPositionY());
    EXPECT_FLOAT_EQ(pPlaceholder->GetPositionZ(), pChild->GetPositionZ());
    m_doc.RemoveElement(pTaken, 1);
}

// The places a pallet keeps go with it into a saved model: reopened, a load of the reserved bar
// code takes the reservation's place, a load no larger than a taken child takes the placeholder's,
// and taking the last real child leaves nothing behind, as on the unsaved pallet.
TEST_F(PalletTest, ASavedPalletKeepsItsReservationAndPlaceholder)
{
    m_pPallet->SetCompactOnRemoval(0);
    ASSERT_EQ(m_pPallet->AddBox(Box("P1")), 1);
    ASSERT_EQ(m_pPallet->AddBox(Box("P2")), 1);
    ASSERT_EQ(m_pPallet->AddReservation(true, false, "R", 0, 0, 0), 1);
    CGLElement* pTaken = nullptr;
    ASSERT_EQ(m_pPallet->FindWorkByBarCode(&pTaken, "P1"), 1);
    m_doc.RemoveElement(pTaken, 1);
    ASSERT_EQ(m_pPallet->m_WorkList.size(), 3u);
    CQoremuDoc copy;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(m_doc, copy, strError)) << strError;
    auto* p = dynamic_cast<CGLPallet*>(copy.FindElement(m_pPallet->GetName()));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->m_WorkList.size(), 3u);
    EXPECT_TRUE(CGLPallet::IsPlaceholder(p->m_WorkList[0]));
    EXPECT_TRUE(CGLPallet::IsReservation(p->m_WorkList[2]));
    EXPECT_EQ(p->GetPlaceholderCount(), 1);
    auto NewBox = [&copy](const std::string& strCode)
    {
        std::string strName;
        const int nId = copy.NewElementName("BOX_", strName);
        auto* pBox = new CGLBox(0, 0, 0, strName, strCode, nId, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
        pBox->SetDocument(&copy);
        copy.AddElement(pBox, true);
        return pBox;
    };
    const float xReserved = p->m_WorkList[2]->GetPositionX();
    CGLBox* pReserved = NewBox("R");
    ASSERT_EQ(p->AddBox(pReserved), 1);
    EXPECT_EQ(p->m_WorkList[2], pReserved);
    EXPECT_FLOAT_EQ(pReserved->GetPositionX(), xReserved);
    const float xLeft = p->m_WorkList[0]->GetPositionX();
    CGLBox* pInto = NewBox("P3");
    ASSERT_EQ(p->AddBox(pInto), 1);
    EXPECT_EQ(p->m_WorkList[0], pInto);
    EXPECT_FLOAT_EQ(pInto->GetPositionX(), xLeft);
    EXPECT_EQ(p->GetPlaceholderCount(), 0);
    EXPECT_EQ(p->m_WorkList.size(), 3u);
    copy.CloseDocument();
}

// With compact removal on, taking complete containers or children by destination closes the gaps
// the pallet has, even when nothing matched: the place a child taken by position left is dropped
// and the other child moves up to the first place.
TEST_F(PalletTest, TakingContainersOrByDestinationRearrangesACompactPalletWhenNothingMatches)
{
    const std::function<void(CGLPallet*)> take[] = {
        [](CGLPallet* p)
        {
            CElementList out;
            int nContainers = -1, nPieces = -1;
            p->TakeCompleteContainers(out, "NO_SUCH_PRODUCT", 5, nContainers, nPieces);
            EXPECT_TRUE(out.empty());
            EXPECT_EQ(nContainers, 0);
            EXPECT_EQ(nPieces, 0);
        },
        [](CGLPallet* p)
        {
            CElementList out;
            p->TakeChildrenByDestination("NO_SUCH_DESTINATION", "", out);
            EXPECT_TRUE(out.empty());
        },
    };
    for (std::size_t n = 0; n < std::size(take); ++n)
    {
        SCOPED_TRACE(n);
        CGLPallet* pPallet = AddTo<CGLPallet>(m_doc, "PALLET_");
        ASSERT_EQ(pPallet->GetCompactOnRemoval(), 1);
        CGLBox* p1 = Box("P1");
        CGLBox* p2 = Box("P2");
        pPallet->AddBox(p1);
        pPallet->AddBox(p2);
        const float x1 = p1->GetPositionX();
        ASSERT_EQ(pPallet->TakeChildAt(0), p1); // always leaves a placeholder
        ASSERT_EQ(pPallet->GetPlaceholderCount(), 1);
        take[n](pPallet);
        ASSERT_EQ(pPallet->m_WorkList.size(), 1u);
        EXPECT_EQ(pPallet->m_WorkList[0], p2);
        EXPECT_EQ(pPallet->GetPlaceholderCount(), 0);
        EXPECT_FLOAT_EQ(p2->GetPositionX(), x1);
    }
}

// However a child in the middle of a pallet of many loads leaves its place, the next load no
// larger than it takes that place (and its list place), not a new one behind the last child.
TEST_F(PalletTest, ALoadTakesThePlaceAChildLeftAmongManyLoads)
{
    const std::function<void(CGLPallet*, CGLBox*)> leave[] = {
        [](CGLPallet* p, CGLBox*)
        {
            CGLElement* pTaken = nullptr;
            ASSERT_EQ(p->FindWorkByBarCode(&pTaken, "M"), 1);
        },
        [](CGLPallet* p, CGLBox*) { ASSERT_NE(p->TakeChildAt(2), nullptr); },
        [this](CGLPallet*, CGLBox* pBox) { m_doc.RemoveElement(pBox, 0); },
    };
    for (std::size_t c = 0; c < std::size(leave); ++c)
    {
        SCOPED_TRACE(c);
        auto* pPallet = AddTo<CGLPallet>(m_doc, "PALLET_");
        pPallet->SetCompactOnRemoval(0);
        std::vector<CGLBox*> boxes;
        for (int i = 0; i < 7; ++i)
        {
            boxes.push_back(Box(i == 2 ? "M" : "b", 0.1f, 0.1f, 0.1f));
            ASSERT_EQ(pPallet->AddBox(boxes.back()), 1);
        }
        const float x = boxes[2]->GetPositionX(), y = boxes[2]->GetPositionY();
        leave[c](pPallet, boxes[2]);
        ASSERT_TRUE(CGLPallet::IsPlaceholder(pPallet->m_WorkList[2]));
        CGLBox* pNew = Box("N", 0.1f, 0.1f, 0.1f);
        ASSERT_EQ(pPallet->AddBox(pNew), 1);
        EXPECT_EQ(pPallet->m_WorkList.size(), 7u);
        EXPECT_EQ(pPallet->m_WorkList[2], pNew);
        EXPECT_FLOAT_EQ(pNew->GetPositionX(), x);
        EXPECT_FLOAT_EQ(pNew->GetPositionY(), y);
        EXPECT_EQ(pPallet->GetPlaceholderCount(), 0);
    }
}

TEST_F(PalletTest, RobotPlacedChildrenKeepNoPlaceAndGoIntoTheGridForAHandPlacedLoad)
{
    m_pPallet->SetCompactOnRemoval(0);
    CGLBox* p1 = Box("P1");
    CGLBox* p2 = Box("P2");
    for (CGLBox* p : {p1, p2})
    {
        p->SetBit(LOAD_ROBOT_PLACED, true);
        ASSERT_EQ(m_pPallet->AddBox(p), 1);
    }
    const float x1 = p1->GetPositionX();
    p2->SetPositionX(0.4f); // where the robot set it down
    CGLElement* pTaken = nullptr;
    ASSERT_EQ(m_pPallet->FindWorkByBarCode(&pTaken, "P1"), 1);
    EXPECT_FALSE(p1->HasBit(LOAD_ROBOT_PLACED));
    ASSERT_EQ(m_pPallet->m_WorkList.size(), 1u); // no placeholder
    EXPECT_EQ(m_pPallet->GetPlaceholderCount(), 0);

    // A load without the mark after a marked one: the pallet rearranges first.
    CGLBox* p3 = Box("P3");
    ASSERT_EQ(m_pPallet->AddBox(p3), 1);
    EXPECT_FALSE(p2->HasBit(LOAD_ROBOT_PLACED));
    EXPECT_FLOAT_EQ(p2->GetPositionX(), x1);
    EXPECT_EQ(m_pPallet->m_WorkList.size(), 2u);
    EXPECT_GT(p3->GetPositionX(), x1);
}

// The approach point by direction mark: the output point lies half the length ahead, the input
// point half the width to the side, marks 1 and 2 mirror them through the pallet's position.
TEST_F(PalletTest, DirectionPointFollowsTheMark)
{
    m_pPallet->SetSize(1.2f, 1.0f, 0.15f);
    m_pPallet->SetLocalX(2.0f);
    m_pPallet->m_fPositionY = 3.0f;
    struct CCase
    {
        float x, y;
    };
    const CCase expected[5] = {
        {2.0f, 3.0f}, {1.4f, 3.0f}, {2.0f, 2.5f}, {2.6f, 3.0f}, {2.0f, 3.5f}};
    for (int nMark = 0; nMark < 5; ++nMark)
    {
        SCOPED_TRACE(nMark);
        float x = -1.0f, z = -1.0f, y = -1.0f;
        m_pPallet->GetDirectionPoint(&x, &z, &y);
        EXPECT_NEAR(x, expected[nMark].x, 1e-5);
        EXPECT_NEAR(y, expected[nMark].y, 1e-5);
        EXPECT_NEAR(z, 0.0f, 1e-5);
        m_pPallet->CycleDirectionMark();
    }
    EXPECT_EQ(m_pPallet->GetDirectionMark(), 0); // five marks, then round again
}

TEST_F(PalletTest, CompactRemovalRearrangesAndDeletedChildLeavesThePallet)
{
    CGLBox* p1 = Box("P1");
    CGLBox* p2 = Box("P2");
    m_pPallet->AddBox(p1);
    m_pPallet->AddBox(p2);
    const float x1 = p1->GetPositionX();
    m_doc.RemoveElement(p1, 0); // deleted from the model
    ASSERT_EQ(m_pPallet->m_WorkList.size(), 1u);
    EXPECT_EQ(m_pPallet->m_WorkList[0], p2);
    EXPECT_FLOAT_EQ(p2->GetPositionX(), x1); // moved up into the first place
}

TEST_F(PalletTest, FormNineTakesFourAndTheFifthMakesItFull)
{
    m_pPallet->SetForm(9);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(m_pPallet->AddBox(Box()), 1) << i;
    EXPECT_EQ(m_pPallet->AddBox(Box()), 0);
    EXPECT_TRUE(m_pPallet->IsFullMark());
    EXPECT_EQ(m_pPallet->m_fRoomLength, -1.0f);
    EXPECT_EQ(m_pPallet->m_WorkList.size(), 4u);
}

// The four places of the block form: two on top at 0.35 along (0.61 up), two below at 0.07, the
// second of each pair 0.37 across; a load shorter than it is wide is turned, so its place turns
// with it; all of it times the pallet's Scale.
TEST_F(PalletTest, FormNinePutsItsFourChildrenAtTheirPlacesTimesTheScale)
{
    struct
    {
        float fScale, L, W;
        float aPlaces[4][3]; // along, across, up
    } const aCases[] = {
        {1.0f,
         0.4f,
         0.3f,
         {{0.35f, 0.0f, 0.61f}, {0.35f, 0.37f, 0.61f}, {0.07f, 0.0f, 0.0f}, {0.07f, 0.37f, 0.0f}}},
        {1.0f,
         0.3f,
         0.4f,
         {{0.0f, 0.35f, 0.61f},
          {-0.37f, 0.35f, 0.61f},
          {0.0f, 0.07f, 0.0f},
          {-0.37f, 0.07f, 0.0f}}},
        {2.0f,
         0.4f,
         0.3f,
         {{0.7f, 0.0f, 1.22f}, {0.7f, 0.74f, 1.22f}, {0.14f, 0.0f, 0.0f}, {0.14f, 0.74f, 0.0f}}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.fScale) + " " + std::to_string(c.L) + "x" +
                     std::to_string(c.W));
        CGLPallet* pPallet = AddTo<CGLPallet>(m_doc, "PALLET_");
        pPallet->SetForm(9);
        pPallet->SetScale(c.fScale);
        for (int i = 0; i < 4; ++i)
        {
            CGLBox* p = Box("b", c.L, c.W, 0.2f);
            ASSERT_EQ(pPallet->AddBox(p), 1) << i;
            EXPECT_NEAR(p->GetPositionX(), c.aPlaces[i][0], 1e-5) << i;
            EXPECT_NEAR(p->GetPositionY(), c.aPlaces[i][1], 1e-5) << i;
            EXPECT_NEAR(p->GetPositionZ(), c.aPlaces[i][2], 1e-5) << i;
        }
        // Four places only: full without Limit too once the fifth is offered.
        EXPECT_FALSE(pPallet->IsFullMark());
        EXPECT_EQ(pPallet->AddBox(Box("b", c.L, c.W, 0.2f)), 0);
        EXPECT_TRUE(pPallet->IsFullMark());
    }
}

// A capacity limit (MaxCount -1) is a question without a load: once the contents' volume is above
// the pallet's, the pallet is FULL and offers no room to an unnamed load, but a named load is
// not refused by it; only Limit then closes the pallet to it.
TEST_F(PalletTest, ACapacityLimitRefusesTheRoomQueryWithoutALoadOnly)
{
    m_doc.SetAlternateMode(1); // a carton's volume is its own size
    for (const bool bLimit : {false, true})
    {
        SCOPED_TRACE(bLimit ? "with Limit" : "without Limit");
        CGLPallet* pPallet = AddTo<CGLPallet>(m_doc, "PALLET_");
        pPallet->SetMaxCount(-1);
        pPallet->SetCapacity(0.01); // one 0.3 x 0.3 x 0.2 carton is 0.018
        pPallet->SetLimit(bLimit ? 1 : 0);
        auto Carton = [this]()
        {
            auto* c = dynamic_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
            c->SetSize(0.3f, 0.3f, 0.2f);
            return c;
        };
        CGLBoxOfCarton* pFirst = Carton();
        EXPECT_EQ(pPallet->GetFreeRoom(nullptr, pFirst), 10.0f);
        ASSERT_EQ(pPallet->AddBox(pFirst), 1);
        EXPECT_TRUE(pPallet->IsFullMark());
        EXPECT_EQ(pPallet->GetFreeRoom(nullptr, nullptr), 0.0f);
        CGLBoxOfCarton* pSecond = Carton();
        EXPECT_EQ(pPallet->GetFreeRoom(nullptr, pSecond), bLimit ? 0.0f : 10.0f);
        EXPECT_EQ(pPallet->AddBox(pSecond), 1); // placing asks no room
    }
    m_doc.SetAlternateMode(0);
}

// A reservation takes a counted place of its own: under MaxCount 2 beside one real child and a
// reservation for any load, a second reservation is refused and leaves nothing behind; under
// MaxCount 3 it is placed.
TEST_F(PalletTest, ASecondReservationCountsTheFirstAsTaken)
{
    for (const int nMax : {2, 3})
    {
        SCOPED_TRACE(nMax);
        CGLPallet* pPallet = AddTo<CGLPallet>(m_doc, "PALLET_");
        pPallet->SetMaxCount(nMax);
        ASSERT_EQ(pPallet->AddBox(Box("A")), 1);
        ASSERT_EQ(pPallet->AddReservation(true, false, "", 0, 0, 0), 1);
        EXPECT_EQ(pPallet->AddReservation(true, false, "X", 0, 0, 0), nMax == 3 ? 1 : 0);
        EXPECT_EQ(pPallet->m_WorkList.size(), nMax == 3 ? 3u : 2u);
        // A real load still has the first reservation's place.
        EXPECT_EQ(pPallet->AddBox(Box("C")), 1);
    }
}

TEST_F(PalletTest, FindWorkReachesIntoPalletsOnThePallet)
{
    CGLPallet* pInner = AddTo<CGLPallet>(m_doc, "PALLET_");
    pInner->SetSize(0.4f, 0.4f, 0.5f);
    CGLBox* pBox = Box("DEEP");
    pInner->AddBox(pBox);
    m_pPallet->AddBox(pInner);
    EXPECT_EQ(m_pPallet->FindWork(1, "DEEP", 0, 0), nullptr);
    EXPECT_EQ(m_pPallet->FindWork(2, "DEEP", 0, 0), pBox);
    EXPECT_EQ(m_pPallet->FindWork(0, "", 0, 0), m_pPallet);
}

// A search one level down compares the bar code, the sorting code or the destination of the real
// children in list order (an empty key takes the first one, a reservation is never found); a
// removing search takes the child off without leaving a placeholder.
TEST_F(PalletTest, FindWorkComparesTheKeyOfItsKindAndRemovesWithoutAPlaceholder)
{
    m_pPallet->SetCompactOnRemoval(0);
    ASSERT_EQ(m_pPallet->AddReservation(true, false, "R", 0, 0, 0), 1);
    CGLBox* pFirst = Box("A");
    pFirst->SetShiwakeCode("S1");
    pFirst->SetDestination("D1");
    CGLBox* pSecond = Box("K");
    pSecond->SetShiwakeCode("K");
    pSecond->SetDestination("K");
    for (CGLBox* p : {pFirst, pSecond})
        ASSERT_EQ(m_pPallet->AddBox(p), 1);
    const struct
    {
        const char* pszKey;
        int nKind;
        CGLElement* pWant;
    } aCases[] = {
        {"K", 0, pSecond}, {"A", 0, pFirst},  {"S1", 1, pFirst},  {"K", 1, pSecond},
        {"D1", 2, pFirst}, {"K", 2, pSecond}, {"S1", 0, nullptr}, {"A", 2, nullptr},
        {"", 0, pFirst},   {"R", 0, nullptr},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(m_pPallet->FindWork(1, c.pszKey, 0, c.nKind), c.pWant)
            << c.pszKey << " of kind " << c.nKind;
    ASSERT_EQ(m_pPallet->m_WorkList.size(), 3u);

    EXPECT_EQ(m_pPallet->FindWork(1, "D1", 1, 2), pFirst);
    ASSERT_EQ(m_pPallet->m_WorkList.size(), 2u);
    EXPECT_EQ(m_pPallet->GetPlaceholderCount(), 0);
    EXPECT_EQ(m_pPallet->m_WorkList[1], pSecond);
    m_doc.RemoveElement(pFirst, 1);
}

// What a stock cell's pick questions ask of its loads: the load in the holder place first, then
// both load lists; empty ones only when asked for empty loads; and, a level down, what each of
// them carries.
TEST_F(PalletTest, LoadsAreCollectedByBarCodeFromTheHolderPlaceAndBothListsAtAnyDepth)
{
    CRoomElement cell;
    CGLPallet* pFull = m_pPallet;
    pFull->SetBarCode("P");
    CGLBox* pInside = Box("X");
    ASSERT_EQ(pFull->AddBox(pInside), 1);
    auto* pCarton = AddTo<CGLBoxOfCarton>(m_doc, "BOX_OF_CARTON_");
    pCarton->SetSize(0.3f, 0.3f, 0.2f);
    ASSERT_EQ(pFull->AddBox(pCarton), 1);
    CGLPallet* pEmpty = AddTo<CGLPallet>(m_doc, "PALLET_");
    pEmpty->SetBarCode("X");
    CGLBox* pHeld = Box("X");
    CGLBox* pSecond = Box("Y");
    cell.SetHeldObject1(pHeld);
    cell.m_WorkList = {pFull, pEmpty};
    cell.m_WorkList2 = {pSecond};

    const struct
    {
        const char* pszCase;
        std::function<bool(CElementList&)> ask;
        CElementList want;
    } aCases[] = {
        {"by code",
         [&](CElementList& out) { return cell.CollectByKey(0, "X", out); },
         {pHeld, pEmpty}},
        {"every load",
         [&](CElementList& out) { return cell.CollectByKey(0, "", out); },
         {pHeld, pFull, pEmpty, pSecond}},
        {"empty loads",
         [&](CElementList& out) { return cell.CollectEmptyByKey(0, "", out); },
         {pHeld, pEmpty, pSecond}},
        {"empty by code",
         [&](CElementList& out) { return cell.CollectEmptyByKey(0, "X", out); },
         {pHeld, pEmpty}},
        {"a level down",
         [&](CElementList& out) { return cell.CollectByKey(1, "X", out); },
         {pInside}},
        {"empty, a level down",
         [&](CElementList& out) { return cell.CollectEmptyByKey(1, "", out); },
         {pInside, pCarton}},
        {"in the holders of a code",
         [&](CElementList& out) { return cell.SearchTree(1, "", "P", out); },
         {pInside, pCarton}},
        {"in the holders of a code, by code",
         [&](CElementList& out) { return cell.SearchTree(1, "X", "P", out); },
         {pInside}},
        {"carton boxes at any depth",
         [&](CElementList& out) { return cell.CollectCartonBoxes(out); },
         {pCarton}},
        {"nothing", [&](CElementList& out) { return cell.CollectByKey(0, "Z", out); }, {}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CElementList out;
        EXPECT_EQ(c.ask(out), !c.want.empty());
        EXPECT_EQ(out, c.want);
    }
    cell.SetHeldObject1(nullptr);
    cell.m_WorkList.clear();
    cell.m_WorkList2.clear();
}

// A load arriving under the bar code of a load on the pallet hands that load what it carries
// (and stays as it is); with depth left, a matching pallet or loose-goods carrier adds each of
// those loads in its own way.
TEST_F(PalletTest, ALoadUnderTheBarCodeOfALoadOnThePalletHandsItItsLoads)
{
    CGLPallet* pInner = AddTo<CGLPallet>(m_doc, "PALLET_");
    pInner->SetSize(0.6f, 0.6f, 0.5f);
    pInner->SetBarCode("I1");
    ASSERT_EQ(m_pPallet->AddBox(pInner), 1);
    CGLPallet* pArriving = AddTo<CGLPallet>(m_doc, "PALLET_");
    pArriving->SetBarCode("I1");
    CGLBox* b1 = Box("x1", 0.2f, 0.2f, 0.1f);
    CGLBox* b2 = Box("x2", 0.2f, 0.2f, 0.1f);
    ASSERT_EQ(pArriving->AddBox(b1), 1);
    ASSERT_EQ(pArriving->AddBox(b2), 1);
    EXPECT_EQ(m_pPallet->AddBoxInto(pArriving, 1), 1);
    EXPECT_EQ(b1->GetParentDevice(), pInner);
    EXPECT_EQ(b2->GetParentDevice(), pInner);
    EXPECT_EQ(pInner->CountRealChildren(), 2);
    EXPECT_EQ(pArriving->CountRealChildren(), 0) << "no load is held by two loads";
    EXPECT_EQ(m_pPallet->m_WorkList.size(), 1u) << "the arriving load is not placed";

    // Depth 2: a carrier of loose goods on the pallet finds its own container of the bar code
    // and gives it the box; the emptied load stays on the arriving one.
    CGLPalletOfBara* pCarrier = AddTo<CGLPalletOfBara>(m_doc, "PALLET_");
    pCarrier->SetSize(0.6f, 0.6f, 0.6f);
    pCarrier->SetBarCode("C1");
    ASSERT_EQ(m_pPallet->AddBox(pCarrier), 1);
    auto* pContainer = AddTo<CGLOricon>(m_doc, "ORICON_");
    pContainer->SetSize(0.5f, 0.4f, 0.3f);
    pContainer->SetBarCode("OC1");
    ASSERT_EQ(pCarrier->AddBox(pContainer), 1);
    CGLPallet* pSecond = AddTo<CGLPallet>(m_doc, "PALLET_");
    pSecond->SetBarCode("C1");
    CGLPalletOfBara* pBringing = AddTo<CGLPalletOfBara>(m_doc, "PALLET_");
    pBringing->SetSize(0.5f, 0.4f, 0.3f);
    pBringing->SetBarCode("OC1");
    CGLBox* b3 = Box("x3", 0.1f, 0.1f, 0.1f);
    ASSERT_EQ(pBringing->AddBox(b3), 1);
    ASSERT_EQ(pSecond->AddBox(pBringing), 1);
    EXPECT_EQ(m_pPallet->AddBoxInto(pSecond, 2), 1);
    EXPECT_EQ(b3->GetParentDevice(), pContainer);
    EXPECT_EQ(pBringing->GetParentDevice(), pSecond);
    EXPECT_EQ(pSecond->CountRealChildren(), 1);
    EXPECT_EQ(pCarrier->m_WorkList.size(), 1u) << "only the container stands on the carrier";
}

TEST_F(PalletTest, StackHeightAndFootprint)
{
    EXPECT_NEAR(m_pPallet->GetStackHeight(), 0.07f, 1e-6); // empty form 0: the deck
    m_pPallet->AddBox(Box());
    EXPECT_NEAR(m_pPallet->GetStackHeight(), 0.07f + 0.2f, 1e-6);
    m_pPallet->SetSize(1.2f, 0.8f, 1.0f);
    m_pPallet->SetRotationZ(90.0f);
    EXPECT_NEAR(m_pPallet->GetLength(), 1.2f, 1e-5); // rotation-free: the plain size
    m_pPallet->SetPlacedDevice(0);
    EXPECT_NEAR(m_pPallet->GetLength(), 0.8f, 1e-5);
    EXPECT_NEAR(m_pPallet->GetWidth(), 1.2f, 1e-5);
    // A new pallet's volume is its size at creation; later size changes leave it.
    EXPECT_DOUBLE_EQ(m_pPallet->m_dVolume, 1.0);
}

// The property sheet shows the element's common values except the third colour and Power, then
// the pallet's own in a fixed order; each own length edits its own field.
TEST_F(PalletTest, PropertiesFollowTheCommonSetWithoutColourThreeAndPower)
{
    std::vector<std::string> expected;
    for (const std::string& str : GetGlobalPropertyNames())
        if (str != "Color3R" && str != "Color3G" && str != "Color3B" && str != "Power")
            expected.push_back(str);
    const char* const aOwn[][2] = {{"BarCode", "text"},
                                   {"Limit", "bool"},
                                   {"ChildLength", "length"},
                                   {"ChildHeight", "length"},
                                   {"ChildWidth", "length"},
                                   {"Bank", "int"},
                                   {"Bay", "int"},
                                   {"Level", "int"},
                                   {"MaxCount", "int"},
                                   {"Destination", "text"},
                                   {"BatchID", "text"},
                                   {"XGap", "length"},
                                   {"YGap", "length"},
                                   {"ZGap", "length"}};
    std::vector<std::string> expectedOwn;
    for (const auto& own : aOwn)
        expectedOwn.push_back(std::string(own[0]) + " " + own[1]);
    std::vector<std::string> names, ownLines;
    CPropertyList& list = GetClassProperties(m_pPallet);
    for (CGLElementParamProperty* p : list)
        names.push_back(p->GetName());
    ASSERT_EQ(names.size(), expected.size() + std::size(aOwn));
    EXPECT_EQ(JoinLines(std::vector<std::string>(
                  names.begin(), names.begin() + static_cast<std::ptrdiff_t>(expected.size()))),
              JoinLines(expected));
    for (std::size_t i = expected.size(); i < names.size(); ++i)
        ownLines.push_back(names[i] + " " + PropertyKindName(list.GetAt(static_cast<int>(i))));
    EXPECT_EQ(JoinLines(ownLines), JoinLines(expectedOwn));

    const struct
    {
        const char* pszName;
        std::function<float(CGLPallet&)> get;
    } aLengths[] = {{"ChildLength", [](CGLPallet& p) { return p.GetChildLength(); }},
                    {"ChildHeight", [](CGLPallet& p) { return p.GetChildHeight(); }},
                    {"ChildWidth", [](CGLPallet& p) { return p.GetChildWidth(); }},
                    {"XGap", [](CGLPallet& p) { return p.GetXGap(); }},
                    {"YGap", [](CGLPallet& p) { return p.GetYGap(); }},
                    {"ZGap", [](CGLPallet& p) { return p.GetZGap(); }}};
    double d = 0.11;
    for (const auto& length : aLengths)
    {
        const int n = list.Find(length.pszName);
        ASSERT_NE(n, -1) << length.pszName;
        ASSERT_TRUE(list.GetAt(n)->SetNumber(m_pPallet, d)) << length.pszName;
        d += 0.01;
    }
    d = 0.11;
    for (const auto& length : aLengths)
    {
        EXPECT_NEAR(length.get(*m_pPallet), d, 1e-6) << length.pszName;
        d += 0.01;
    }
}

// Reservations and placeholders hold places, not loads: a pallet holding only them stacks no
// higher than its deck, in the flat form and in the block form alike.
TEST_F(PalletTest, APalletHoldingOnlyAReservationStacksToItsDeck)
{
    for (int nForm : {0, 1})
    {
        SCOPED_TRACE(nForm);
        CGLPallet* pPallet = AddTo<CGLPallet>(m_doc, "PALLET_");
        pPallet->SetForm(nForm);
        ASSERT_EQ(pPallet->AddReservation(true, false, "B", 0, 0, 0), 1);
        ASSERT_EQ(pPallet->m_WorkList.size(), 1u);
        EXPECT_NEAR(pPallet->GetStackHeight(), 0.07f, 1e-6);
        ASSERT_EQ(pPallet->AddBox(Box("B")), 1); // the reserved load takes its place
        EXPECT_NEAR(pPallet->GetStackHeight(), nForm == 0 ? 0.07f + 0.2f : 1.0f, 1e-6);
    }
}

// A child's point is where it is drawn: the pallet's frame turned with the conveyor that carries
// the pallet. The conveyor at (10, 5) heads towards -Y; the pallet stands 0.25 m in from its entry
// end; the case (form 2, no deck offset) holds a box 0.5 m along and 0.2 m across.
TEST_F(PalletTest, AChildsPointTurnsWithTheConveyorCarryingThePallet)
{
    CGLConveyer conv;
    conv.SetPosition(10.0f, 0.0f, 5.0f);
    conv.SetRotationZ(90.0f);
    m_pPallet->SetForm(2);
    conv.m_WorkList.push_back(m_pPallet);
    m_pPallet->m_pParentDevice = &conv;
    m_pPallet->SetPlacedDevice(0);
    m_pPallet->SetPosition(0.25f, 0.0f, 0.0f);
    CGLBox* pBox = Box();
    ASSERT_EQ(m_pPallet->AddBox(pBox), 1);
    pBox->SetPosition(0.5f, 0.0f, 0.2f);
    float x = 0, z = 0, y = 0;
    pBox->GetLabelPosition(&x, &z, &y);
    EXPECT_NEAR(x, 10.0f + 0.2f, 1e-5);
    EXPECT_NEAR(y, 5.0f + conv.GetLength() / 2.0f - 0.75f, 1e-5);
    EXPECT_NEAR(z, conv.GetHeight() + 0.013333333f, 1e-5);
    m_pPallet->m_pParentDevice = nullptr;
    conv.m_WorkList.clear();
}

// A case (Form 2) is an inner pack itself; any other form counts only the inner packs it carries.
TEST_F(PalletTest, InnerPacksOfACaseCountTheCaseAndWhatItCarries)
{
    for (const auto& [nForm, nExpected] : {std::pair{2, 2}, std::pair{0, 1}})
    {
        SCOPED_TRACE(nForm);
        CGLPallet* pPallet = AddTo<CGLPallet>(m_doc, "PALLET_");
        pPallet->SetForm(nForm);
        auto* pCarton = AddTo<CGLBoxOfCarton>(m_doc, "BOX_OF_CARTON_");
        pCarton->SetSize(0.3f, 0.3f, 0.2f);
        pCarton->SetPackUnit("INNER");
        ASSERT_EQ(pPallet->AddBox(pCarton), 1);
        EXPECT_EQ(pPallet->CountInnerPacks(), nExpected);
    }
}

TEST_F(PalletTest, ResetEmptiesThePalletAndRemovesItsChildren)
{
    m_pPallet->SetCompactOnRemoval(0);
    CGLBox* p = Box("R");
    const std::string strName = p->GetName();
    m_pPallet->AddBox(p);
    m_pPallet->AddBox(Box("S"));
    CGLElement* pTaken = nullptr;
    m_pPallet->FindWorkByBarCode(&pTaken, "S"); // leaves a placeholder
    m_pPallet->ResetForRun();
    EXPECT_TRUE(m_pPallet->m_WorkList.empty());
    EXPECT_EQ(p->GetParentDevice(), nullptr);
    m_doc.DrainRemovalQueue();
    EXPECT_EQ(m_doc.FindElement(strName), nullptr);
}

// ---- Archive ----

namespace
{
// Writes a load record under the pallet's class name, followed by fields the test gives.
class CPalletRecordWriter : public CBASEWork
{
public:
    const CRuntimeClass* GetRuntimeClass() const override { return RUNTIME_CLASS(CGLPallet); }
    void Serialize(CArchive& ar) override
    {
        CBASEWork::Serialize(ar);
        m_fields(ar);
    }
    std::function<void(CArchive&)> m_fields;
};

void WriteCommon(CArchive& ar, int nVer)
{
    if (nVer < 25)
        ar << std::int32_t(1); // Limit
    for (int i = 0; i < 8; ++i)
        ar << 0.1f * static_cast<float>(i + 1);
    ar << std::int32_t(0); // FULL
    if (nVer >= 3 && nVer < 25)
        ar << std::int32_t(5); // MaxCount
    ar << 0.3f << 0.3f << 0.2f << std::int32_t(0) << std::int32_t(1);
    ar << 0.0f << std::int32_t(0);
    if (nVer >= 6 && nVer < 25)
        ar << std::string("SORT");
}
} // namespace

TEST_F(PalletTest, CurrentRecordRoundTripsByteIdentical)
{
    m_pPallet->SetForm(3);
    m_pPallet->SetLimit(0);
    m_pPallet->SetXGap(0.05f);
    m_pPallet->SetDivisionCount(6);
    m_pPallet->CycleDirectionMark();
    CArchive out;
    out.WriteObject(m_pPallet);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CGLPallet> pCopy(
        static_cast<CGLPallet*>(in.ReadObject(RUNTIME_CLASS(CGLPallet))));
    EXPECT_EQ(pCopy->GetForm(), 3);
    EXPECT_FLOAT_EQ(pCopy->GetXGap(), 0.05f);
    EXPECT_EQ(pCopy->GetDivisionCount(), 6);
    EXPECT_EQ(pCopy->GetDirectionMark(), 1);
    EXPECT_EQ(pCopy->GetPendingItems(), nullptr); // no list written, none read
    CArchive out2;
    out2.WriteObject(pCopy.get());
    EXPECT_EQ(out2.GetBuffer(), out.GetBuffer());
}

TEST_F(PalletTest, VersionSevenRenumbersFormsAndVersion22TurnsForm8Into9)
{
    {
        CPalletRecordWriter writer;
        writer.SetForm(2);
        writer.m_fields = [](CArchive& ar)
        {
            ar << std::int32_t(7);
            WriteCommon(ar, 7);
        };
        CArchive out;
        out.WriteObject(&writer);
        CArchive in(out.GetBuffer());
        std::unique_ptr<CGLPallet> p(
            static_cast<CGLPallet*>(in.ReadObject(RUNTIME_CLASS(CGLPallet))));
        EXPECT_EQ(p->GetForm(), 3);
        EXPECT_EQ(p->GetLimit(), 1);
        EXPECT_EQ(p->GetMaxCount(), 5);
        EXPECT_EQ(p->GetLoadText1(), "SORT");
    }
    {
        CPalletRecordWriter writer;
        writer.SetForm(8);
        writer.SetHeight(2.0f);
        writer.m_fields = [](CArchive& ar)
        {
            ar << std::int32_t(22);
            WriteCommon(ar, 22);
            ar << std::string("BATCH");               // v9..24 BatchID
            ar.WriteCount(0);                         // v10 pending list: empty
            ar << std::int32_t(1);                    // v11 pending state
            ar << std::int32_t(0) << std::int32_t(0); // v12 highlights
            ar << 0.01f << 0.02f << 0.03f;            // v13 gaps
            ar << 2.5f;                               // v14 volume
            ar << std::string("ASSORT");              // v15
            ar << std::int32_t(2);                    // v16 mark word
            ar << std::int32_t(1);                    // v17 release mark
            ar.WriteObject(nullptr);                  // v19+ drawing pair
            ar.WriteObject(nullptr);
            ar << std::string("ROUTE") << std::string("0101") << std::int32_t(0); // v20
            ar << std::int32_t(3) << std::int32_t(1); // v21 direction mark
            ar << std::int32_t(5);                    // v22 division count
        };
        CArchive out;
        out.WriteObject(&writer);
        CArchive in(out.GetBuffer());
        std::unique_ptr<CGLPallet> p(
            static_cast<CGLPallet*>(in.ReadObject(RUNTIME_CLASS(CGLPallet))));
        EXPECT_EQ(p->GetForm(), 9);
        EXPECT_NEAR(p->GetDeckHeight(), 0.14f, 1e-6);
        EXPECT_EQ(p->GetBatchID(), "BATCH");
        EXPECT_EQ(p->GetAssortCode(), "ASSORT");
        EXPECT_EQ(p->GetRoute(), "ROUTE");
        EXPECT_EQ(p->IsLoadMark2(), 1);
        EXPECT_EQ(p->GetReleaseMark(), 1);
        EXPECT_EQ(p->GetDivisionCount(), 5);
        EXPECT_EQ(p->GetDirectionMark(), 3);
        EXPECT_DOUBLE_EQ(p->m_dVolume, 2.5);
        EXPECT_FLOAT_EQ(p->GetZGap(), 0.03f);
    }
}

// Records older than the gaps (and version 7, which renumbered the forms) placed their children
// by another rule: read, the children are laid out again as the pallet lays out new loads. A record
// that holds the gaps keeps the places it stored.
TEST_F(PalletTest, ARecordFromBeforeTheGapsLaysItsChildrenOutAgain)
{
    m_pPallet->SetForm(3);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(m_pPallet->AddBox(Box()), 1);
    for (const int nVer : {7, 12, 13})
    {
        SCOPED_TRACE(nVer);
        CPalletRecordWriter writer;
        writer.SetForm(nVer == 7 ? 2 : 3); // version 7 moves a form up by one
        for (int i = 0; i < 4; ++i)
            writer.m_WorkList.push_back(
                new CGLBox(0, 0, 0, "OLD_" + std::to_string(i), "b", i + 1, 0.3f, 0.2f, 0.3f, 1, 0,
                           0, nullptr)); // all at the pallet's centre, as no layout leaves them
        writer.m_fields = [nVer](CArchive& ar)
        {
            ar << std::int32_t(nVer);
            WriteCommon(ar, nVer);
            if (nVer == 7)
                return;
            ar << std::string("BATCH");               // BatchID
            ar.WriteCount(0);                         // pending list
            ar << std::int32_t(0);                    // pending state
            ar << std::int32_t(0) << std::int32_t(0); // highlights
            if (nVer >= 13)
                ar << 0.02f << 0.0f << 0.02f; // gaps
        };
        CArchive out;
        out.WriteObject(&writer);
        for (CGLElement* p : writer.m_WorkList)
            delete p;
        writer.m_WorkList.clear();
        CArchive in(out.GetBuffer());
        std::unique_ptr<CGLPallet> p(
            static_cast<CGLPallet*>(in.ReadObject(RUNTIME_CLASS(CGLPallet))));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetForm(), 3);
        ASSERT_EQ(p->m_WorkList.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i)
        {
            const CGLElement* pRead = p->m_WorkList[i];
            const CGLElement* pLaid = m_pPallet->m_WorkList[i];
            if (nVer == 13)
            {
                EXPECT_FLOAT_EQ(pRead->GetPositionX(), 0.0f) << i;
                EXPECT_FLOAT_EQ(pRead->GetPositionY(), 0.0f) << i;
                continue;
            }
            EXPECT_NEAR(pRead->GetPositionX(), pLaid->GetPositionX(), 1e-5) << i;
            EXPECT_NEAR(pRead->GetPositionY(), pLaid->GetPositionY(), 1e-5) << i;
            EXPECT_NEAR(pRead->GetPositionZ(), pLaid->GetPositionZ(), 1e-5) << i;
        }
        for (CGLElement* pChild : p->m_WorkList)
            delete pChild;
        p->m_WorkList.clear();
    }
}

TEST_F(PalletTest, NewerRecordVersionIsRefused)
{
    CPalletRecordWriter writer;
    writer.m_fields = [](CArchive& ar)
    {
        ar << std::int32_t(26);
        WriteCommon(ar, 26);
    };
    CArchive out;
    out.WriteObject(&writer);
    CArchive in(out.GetBuffer());
    EXPECT_THROW(in.ReadObject(RUNTIME_CLASS(CGLPallet)), CArchiveException);
    for (CObject* p : in.GetLoadedObjects())
        delete p;
}

TEST(CGLPalletDefaults, ProfileSectionWritesWholeColourComponentsAndReadsBack)
{
    CTempFolder folder;
    const std::string strProfile = folder.Write("qoremu.ini", "");
    std::filesystem::remove(strProfile);
    SetProfileFileName(strProfile);
    {
        CGLPallet pallet; // the missing file is created with the current values
    }
    std::ifstream file(strProfile);
    const std::string strText((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    EXPECT_NE(strText.find("[Pallet]"), std::string::npos);
    EXPECT_NE(strText.find("Color_1_Blue=76"), std::string::npos); // 0.3 x 255 = 76.5
    EXPECT_NE(strText.find("Form_1=1"), std::string::npos);
    EXPECT_NE(strText.find("Limit=FALSE"), std::string::npos);
    file.close();
    folder.Write("qoremu.ini", "[Pallet]\nLimit=TRUE\nChildLength=0.450000\nForm_1=4\n");
    CGLPallet pallet;
    EXPECT_EQ(pallet.GetLimit(), 1);
    EXPECT_FLOAT_EQ(pallet.GetChildLength(), 0.45f);
    EXPECT_EQ(pallet.GetForm(), 3);
    SetProfileFileName("");
}

// A pallet of one product gives one stock row, its first carton's, with the pieces of everything
// on it: also those in a carrier of loose goods standing on it. Two products make it mixed: each
// carton gives its own row.
TEST_F(PalletTest, StockRowCountsThePiecesOfEverythingOnIt)
{
    auto Carton = [&](const std::string& strProduct, int nQuantity)
    {
        auto* p = dynamic_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
        p->SetProductCode(strProduct);
        p->SetQuantity(nQuantity);
        p->SetDestination("");
        return p;
    };
    CGLBoxOfCarton* a = Carton("A", 3);
    CGLBoxOfCarton* b = Carton("A", 4);
    auto* pCarrier = AddTo<CGLPalletOfBara>(m_doc, "PALLET_");
    CGLBoxOfCarton* c = Carton("A", 5);
    ASSERT_EQ(pCarrier->AddBox(c), 1);
    const int nExpected = a->CountPackPieces(1) + b->CountPackPieces(1) + c->CountPackPieces(1);
    ASSERT_GT(nExpected, a->CountPackPieces(1) + b->CountPackPieces(1));
    for (CGLElement* p : {static_cast<CGLElement*>(a), static_cast<CGLElement*>(b),
                          static_cast<CGLElement*>(pCarrier)})
        ASSERT_EQ(m_pPallet->AddBox(p), 1);
    std::vector<std::vector<std::string>> rows;
    ASSERT_TRUE(m_pPallet->CollectStockRecords(rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "A");
    EXPECT_EQ(rows[0][2], std::to_string(nExpected));
    EXPECT_EQ(rows[0][12], "2");

    ASSERT_EQ(m_pPallet->AddBox(Carton("B", 2)), 1);
    rows.clear();
    ASSERT_TRUE(m_pPallet->CollectStockRecords(rows));
    // Mixed, every load gives its rows: the two cartons, the carrier its carton's, the new one.
    std::vector<std::string> quantities;
    for (const std::vector<std::string>& row : rows)
        quantities.push_back(row[0] + row[2]);
    EXPECT_EQ(quantities, (std::vector<std::string>{"A3", "A4", "A5", "B2"}));
}

// A load without a product code between cartons of two products does not make them one: the
// pallet is mixed and each carton gives its own row, not the first one with all the pieces.
TEST_F(PalletTest, ALoadWithoutAProductCodeBetweenTwoProductsLeavesThePalletMixed)
{
    auto Carton = [&](const std::string& strProduct, int nQuantity)
    {
        auto* p = dynamic_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
        p->SetProductCode(strProduct);
        p->SetQuantity(nQuantity);
        p->SetDestination("");
        return p;
    };
    for (CGLElement* p : {static_cast<CGLElement*>(Carton("A", 3)), static_cast<CGLElement*>(Box()),
                          static_cast<CGLElement*>(Carton("B", 2))})
        ASSERT_EQ(m_pPallet->AddBox(p), 1);
    std::vector<std::vector<std::string>> rows;
    ASSERT_TRUE(m_pPallet->CollectStockRecords(rows));
    std::vector<std::string> products;
    for (const std::vector<std::string>& row : rows)
    {
        ASSERT_GE(row.size(), 13u);
        if (!row[0].empty())
            products.push_back(row[0]);
        EXPECT_NE(row[12], "2") << "no row speaks for the whole pallet";
    }
    EXPECT_EQ(products, (std::vector<std::string>{"A", "B"}));
}

// A box deleted from a pallet that keeps its places leaves a placeholder there; undoing the delete
// puts the box back into its place and the placeholder goes for good.
TEST_F(PalletTest, UndoingADeletedBoxGivesItItsPlaceBackAndDropsThePlaceholder)
{
    m_pPallet->SetCompactOnRemoval(0);
    std::vector<CGLBox*> boxes;
    for (int i = 0; i < 4; ++i)
    {
        boxes.push_back(Box("b", 0.1f, 0.1f, 0.1f));
        ASSERT_EQ(m_pPallet->AddBox(boxes.back()), 1);
    }
    const float x = boxes[1]->GetPositionX();
    m_doc.SelectElement(boxes[1]);
    m_doc.OnDelete();
    ASSERT_FALSE(m_doc.IsInElementList(boxes[1]));
    ASSERT_EQ(m_pPallet->m_WorkList.size(), 4u);
    ASSERT_TRUE(CGLPallet::IsPlaceholder(m_pPallet->m_WorkList[1]));
    ASSERT_EQ(m_pPallet->GetPlaceholderCount(), 1);
    // Undone, redone and undone again: each time the one placeholder comes and goes.
    for (int nRound = 0; nRound < 2; ++nRound)
    {
        SCOPED_TRACE(nRound);
        if (nRound > 0)
        {
            ASSERT_TRUE(m_doc.Redo());
            ASSERT_TRUE(CGLPallet::IsPlaceholder(m_pPallet->m_WorkList[1]));
            ASSERT_EQ(m_pPallet->GetPlaceholderCount(), 1);
        }
        ASSERT_TRUE(m_doc.Undo());
        ASSERT_EQ(m_pPallet->m_WorkList.size(), 4u);
        EXPECT_EQ(m_pPallet->m_WorkList[1], boxes[1]);
        EXPECT_FLOAT_EQ(boxes[1]->GetPositionX(), x);
        EXPECT_EQ(m_pPallet->GetPlaceholderCount(), 0);
        for (CGLElement* p : m_pPallet->m_WorkList)
            EXPECT_FALSE(CGLPallet::IsPlaceholder(p));
    }
}

// Two boxes of one row deleted one after the other: undoing the second delete gives that box
// its own place back and leaves the first box's placeholder where it stands.
TEST_F(PalletTest, UndoingOneOfTwoDeletesOfARowKeepsTheOtherPlaceholder)
{
    m_pPallet->SetCompactOnRemoval(0);
    std::vector<CGLBox*> boxes;
    for (int i = 0; i < 6; ++i)
    {
        boxes.push_back(Box());
        ASSERT_EQ(m_pPallet->AddBox(boxes.back()), 1);
    }
    // Two boxes standing at the same X.
    int a = -1, b = -1;
    for (int i = 0; i < 6 && b < 0; ++i)
        for (int j = i + 1; j < 6; ++j)
            if (boxes[i]->GetPositionX() == boxes[j]->GetPositionX() &&
                boxes[i]->GetPositionY() != boxes[j]->GetPositionY())
            {
                a = i;
                b = j;
                break;
            }
    ASSERT_GE(b, 0);
    for (int n : {a, b})
    {
        m_doc.ClearSelection();
        m_doc.SelectElement(boxes[static_cast<std::size_t>(n)]);
        m_doc.OnDelete();
    }
    ASSERT_EQ(m_pPallet->GetPlaceholderCount(), 2);
    ASSERT_TRUE(m_doc.Undo());
    EXPECT_EQ(m_pPallet->m_WorkList[static_cast<std::size_t>(b)],
              boxes[static_cast<std::size_t>(b)]);
    EXPECT_TRUE(CGLPallet::IsPlaceholder(m_pPallet->m_WorkList[static_cast<std::size_t>(a)]));
    EXPECT_FLOAT_EQ(m_pPallet->m_WorkList[static_cast<std::size_t>(a)]->GetPositionY(),
                    boxes[static_cast<std::size_t>(a)]->GetPositionY());
    EXPECT_EQ(m_pPallet->m_WorkList.size(), 6u);
    EXPECT_EQ(m_pPallet->GetPlaceholderCount(), 1);
}

// A box deleted from a pallet whose removal closes the gap (or empties it) and given back by the
// undo: every box stands where it stood before the delete, and the next box put on the pallet
// takes a place of its own beside them, not the place of the box given back.
TEST_F(PalletTest, AnUndoneDeleteLeavesThePalletLaidOutAsBeforeForTheNextBox)
{
    struct
    {
        const char* pszCase;
        int nBoxes, nDeleted, bCompact;
    } const aCases[] = {
        {"the only box, the gap closed", 1, 0, 1},
        {"the middle one of three, the gap closed", 3, 1, 1},
        {"the only box, its place kept", 1, 0, 0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CGLPallet* pPallet = AddTo<CGLPallet>(m_doc, "PALLET_");
        pPallet->SetCompactOnRemoval(c.bCompact);
        std::vector<CGLBox*> boxes;
        std::vector<float> before;
        for (int i = 0; i < c.nBoxes; ++i)
        {
            boxes.push_back(Box());
            ASSERT_EQ(pPallet->AddBox(boxes.back()), 1);
            before.push_back(boxes.back()->GetPositionX());
        }
        m_doc.ClearSelection();
        m_doc.SelectElement(boxes[static_cast<std::size_t>(c.nDeleted)]);
        m_doc.OnDelete();
        ASSERT_TRUE(m_doc.Undo());
        m_doc.ClearSelection();
        for (int i = 0; i < c.nBoxes; ++i)
            EXPECT_FLOAT_EQ(boxes[static_cast<std::size_t>(i)]->GetPositionX(),
                            before[static_cast<std::size_t>(i)])
                << "box " << i;
        CGLBox* pNext = Box();
        ASSERT_EQ(pPallet->AddBox(pNext), 1);
        for (CGLBox* p : boxes)
            EXPECT_FALSE(std::fabs(pNext->GetPositionX() - p->GetPositionX()) < 0.001f &&
                         std::fabs(pNext->GetPositionY() - p->GetPositionY()) < 0.001f &&
                         std::fabs(pNext->GetPositionZ() - p->GetPositionZ()) < 0.001f)
                << "the next box stands on " << p->GetName();
    }
}

// A pallet of boxes put on it turned round (as a worker puts the cases it makes) deleted by the
// user with its boxes and given back by the undo: every box keeps the turn it was put on with.
// Before, the pallet laid its boxes out again as each came back and turned them all back. (A
// pallet that closes the gaps lays out and turns back what is left at each removal already.)
TEST_F(PalletTest, AnUndoneDeleteOfAPalletLeavesEveryBoxTurnedAsItWasPutOn)
{
    CGLPallet* pPallet = AddTo<CGLPallet>(m_doc, "PALLET_");
    pPallet->SetCompactOnRemoval(0);
    std::vector<CGLBox*> boxes;
    for (int i = 0; i < 3; ++i)
    {
        boxes.push_back(Box());
        boxes.back()->SetRotationZ(180.0f);
        ASSERT_EQ(pPallet->AddBox(boxes.back()), 1);
    }
    m_doc.ClearSelection();
    m_doc.SelectElement(pPallet);
    m_doc.OnDelete();
    ASSERT_FALSE(m_doc.IsInElementList(boxes.front()));
    ASSERT_TRUE(m_doc.Undo());
    m_doc.ClearSelection();
    for (CGLBox* p : boxes)
    {
        EXPECT_EQ(p->GetParentDevice(), pPallet) << p->GetName();
        EXPECT_FLOAT_EQ(p->GetRotationZ(), 180.0f) << p->GetName();
    }
}

// A pallet standing in a rack, on a palletizing station or in a temporary placement closes on
// the load carrying the pallet-last mark; on a conveyor the mark stays with the load.
TEST_F(PalletTest, ThePalletLastMarkClosesAPalletOnlyWhereItIsStacked)
{
    struct
    {
        const char* pszHolder;
        std::function<CGLElement*()> make;
        bool bCloses;
    } const aCases[] = {
        {"rack", [this] { return AddTo<CGLRack>(m_doc, "RACK_"); }, true},
        {"palletizer", [this] { return AddTo<CGLPalletizingStation>(m_doc, "PSTATION_"); }, true},
        {"karioki", [this] { return AddTo<CGLKarioki>(m_doc, "KARIOKI_"); }, true},
        {"conveyor", [this] { return AddTo<CGLConveyer>(m_doc, "CONVEYOR_"); }, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszHolder);
        auto* pPallet = AddTo<CGLPallet>(m_doc, "PALLET_");
        pPallet->m_pParentDevice = c.make();
        CGLBox* pFirst = Box("A");
        ASSERT_EQ(pPallet->AddBox(pFirst), 1);
        EXPECT_FALSE(pPallet->IsFullMark());
        CGLBox* pLast = Box("B");
        pLast->SetLoadMark2(1);
        ASSERT_EQ(pPallet->AddBox(pLast), 1);
        EXPECT_EQ(pPallet->IsFullMark(), c.bCloses);
        EXPECT_EQ(pLast->IsLoadMark2() != 0, !c.bCloses);
        pPallet->m_pParentDevice = nullptr;
    }
}

// The first carton of a pallet is found in list order, also inside the loads it carries, and
// leaves its holder.
TEST_F(PalletTest, TheFirstCartonComesFromTheChildrenInListOrder)
{
    auto* pInner = AddTo<CGLPallet>(m_doc, "PALLET_");
    auto* pCarton = static_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
    ASSERT_EQ(pInner->AddBox(pCarton), 1);
    ASSERT_EQ(m_pPallet->AddReservation(true, false, "R", 0, 0, 0), 1);
    CGLBox* pBox = Box("A");
    ASSERT_EQ(m_pPallet->AddBox(pBox), 1);
    ASSERT_EQ(m_pPallet->AddBox(pInner), 1);
    auto* pOwn = static_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
    ASSERT_EQ(m_pPallet->AddBox(pOwn), 1);

    EXPECT_EQ(m_pPallet->TakeChildLoad(), pCarton);
    EXPECT_EQ(pCarton->GetParentDevice(), nullptr);
    EXPECT_TRUE(pInner->m_WorkList.empty());
    EXPECT_EQ(m_pPallet->TakeChildLoad(), pOwn);
    EXPECT_EQ(pOwn->GetParentDevice(), nullptr);
    EXPECT_EQ(m_pPallet->TakeChildLoad(), nullptr);
    EXPECT_EQ(pBox->GetParentDevice(), m_pPallet);
}

// Asked for any carton, a pallet whose first place a taken child left gives its first real load:
// the placeholder stays where it is, and the pallet keeps counting it.
TEST_F(PalletTest, AnyCartonAskedOfAPalletPassesOverTheKeptPlaces)
{
    m_pPallet->SetCompactOnRemoval(0);
    CGLBox* p1 = Box("P1");
    CGLBox* p2 = Box("P2");
    ASSERT_EQ(m_pPallet->AddBox(p1), 1);
    ASSERT_EQ(m_pPallet->AddBox(p2), 1);
    ASSERT_EQ(m_pPallet->TakeChildAt(0), p1);
    ASSERT_TRUE(CGLPallet::IsPlaceholder(m_pPallet->m_WorkList[0]));

    CGLElement* pAsElement = m_pPallet;
    EXPECT_EQ(pAsElement->TakeCartonOfProduct("", 1), p2);
    EXPECT_EQ(p2->GetParentDevice(), nullptr);
    ASSERT_EQ(m_pPallet->m_WorkList.size(), 1u);
    EXPECT_TRUE(CGLPallet::IsPlaceholder(m_pPallet->m_WorkList[0]));
    EXPECT_EQ(m_pPallet->GetPlaceholderCount(), 1);
    EXPECT_EQ(pAsElement->TakeCartonOfProduct("", 1), nullptr);
    m_doc.RemoveElement(p1, 1);
    m_doc.RemoveElement(p2, 1);
}

namespace
{
class PalletDefaults : public CTypeDefaultsFileTest
{
};
} // namespace

// A new type-defaults file gets the section's keys in their order. A pallet made by name takes
// the file's values; one made with the argument constructor (as sources and factories make
// them) takes none: 1 x 1 x 1 with a volume of 1.0, which a later size change leaves.
TEST_F(PalletDefaults, KeysInTheirOrderAndTheArgumentConstructorReadsNone)
{
    {
        CGLPallet pallet;
    }
    std::vector<std::string> keys;
    for (const std::string& strLine : FileLines())
        keys.push_back(strLine.substr(0, strLine.find('=')));
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "[Pallet]", "Limit", "Length", "Height", "Width", "ChildLength",
                        "ChildHeight", "ChildWidth", "Color_1_Red", "Color_1_Green", "Color_1_Blue",
                        "Color_2_Red", "Color_2_Green", "Color_2_Blue", "Form_1"}));
    WriteFile("[Pallet]\r\nLimit=TRUE\r\nLength=2\r\nHeight=1.5\r\nWidth=1.2\r\n");
    CGLPallet byName;
    EXPECT_FLOAT_EQ(byName.m_fLength, 2.0f);
    EXPECT_EQ(byName.GetLimit(), 1);
    CGLPallet made(0.0f, 0.0f, 0.0f, "PALLET_00001", 1, nullptr, nullptr);
    EXPECT_FLOAT_EQ(made.m_fLength, 1.0f);
    EXPECT_FLOAT_EQ(made.m_fWidth, 1.0f);
    EXPECT_FLOAT_EQ(made.m_fHeight, 1.0f);
    EXPECT_EQ(made.GetLimit(), 0);
    EXPECT_DOUBLE_EQ(made.m_dVolume, 1.0);
    made.SetSize(1.2f, 0.8f, 0.15f);
    EXPECT_DOUBLE_EQ(made.m_dVolume, 1.0);
}

// A pallet turned about the height axis measures its footprint by the turn: along x
// |L cos a + W sin a|, across |W cos a + L sin a|, along a further angle b the same with a + b.
TEST_F(PalletTest, ATurnedPalletMeasuresItsFootprintByItsTurn)
{
    m_pPallet->SetSize(1.2f, 0.8f, 1.0f);
    m_pPallet->SetPlacedDevice(0);
    struct Case
    {
        float fTurn, fAngle, fLength, fWidth, fLengthAt;
    };
    const float c30 = std::cos(3.14159265f / 6.0f);
    for (const Case& c : std::vector<Case>{
             {30.0f, 60.0f, 1.2f * c30 + 0.4f, 0.8f * c30 + 0.6f, 0.8f},
             {-90.0f, 0.0f, 0.8f, 1.2f, 0.8f},
             {0.0f, 180.0f, 1.2f, 0.8f, 1.2f},
         })
    {
        SCOPED_TRACE(c.fTurn);
        m_pPallet->SetRotationZ(c.fTurn);
        EXPECT_NEAR(m_pPallet->GetLength(), c.fLength, 1e-5);
        EXPECT_NEAR(m_pPallet->GetWidth(), c.fWidth, 1e-5);
        EXPECT_NEAR(m_pPallet->GetLengthAt(c.fAngle), c.fLengthAt, 1e-5);
    }
}

// Pending items handed to a pallet without a list become its list; handed to one with a list
// they join its end.
TEST_F(PalletTest, PendingItemsHandedOverJoinTheListInOrder)
{
    EXPECT_EQ(m_pPallet->HasOrderList(), 0);
    auto* pFirst = new std::vector<CObject*>{new CObject};
    m_pPallet->AddPendingItems(pFirst);
    ASSERT_EQ(m_pPallet->GetPendingItems(), pFirst);
    CObject* pA = new CObject;
    CObject* pB = new CObject;
    m_pPallet->AddPendingItems(new std::vector<CObject*>{pA, pB});
    ASSERT_EQ(m_pPallet->GetPendingItems(), pFirst);
    ASSERT_EQ(pFirst->size(), 3u);
    EXPECT_EQ((*pFirst)[1], pA);
    EXPECT_EQ((*pFirst)[2], pB);
    EXPECT_EQ(m_pPallet->HasOrderList(), 1);
}
