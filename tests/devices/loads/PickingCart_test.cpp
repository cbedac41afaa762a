#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PickingCart.h"
#include "document/QoremuDoc.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/OpenedModel.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
class PickingCartTest : public ::testing::Test
{
protected:
    CGLPickingCart* Cart(float l, float w)
    {
        auto* p = AddTo<CGLPickingCart>(m_doc, "PICKING_CART_");
        p->SetSize(l, w, 1.0f);
        return p;
    }
    template <class T> T* Load(const std::string& strCode, float l, float w, float h)
    {
        T* p = AddTo<T>(m_doc, "LOAD_");
        p->SetSize(l, w, h);
        p->SetBarCode(strCode);
        return p;
    }
    CGLBoxOfCarton* Carton(const std::string& strProduct, int n, const std::string& strDest)
    {
        auto* p = dynamic_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
        p->SetProductCode(strProduct);
        p->SetQuantity(n);
        p->SetDestination(strDest);
        return p;
    }
    CQoremuDoc m_doc;
};
} // namespace

TEST_F(PickingCartTest, BoxesFillTheLowerShelfInRowsThenTheUpperShelf)
{
    CGLPickingCart* pCart = Cart(1.0f, 0.6f);
    std::vector<CGLBox*> boxes;
    for (int i = 0; i < 7; ++i)
    {
        boxes.push_back(Load<CGLBox>("B" + std::to_string(i), 0.3f, 0.2f, 0.3f));
        boxes.back()->SetPlacedDevice(1);
        ASSERT_EQ(pCart->AddBox(boxes.back()), 1);
        EXPECT_EQ(boxes.back()->IsPlacedDevice(), 0) << "it turns with the cart";
    }
    const float x0 = 0.15f - 0.5f;
    EXPECT_NEAR(boxes[0]->GetPositionX(), x0, 1e-5);
    EXPECT_NEAR(boxes[2]->GetPositionX(), x0 + 0.64f, 1e-5);
    EXPECT_NEAR(boxes[3]->GetPositionX(), x0 + 1.0f / 30.0f, 1e-5);
    EXPECT_NEAR(boxes[3]->GetPositionY() - boxes[0]->GetPositionY(), 0.22f, 1e-5);
    EXPECT_EQ(pCart->GetWorkList().size(), 6u);
    ASSERT_EQ(pCart->GetWorkList2().size(), 1u); // no third row: the upper shelf
    EXPECT_EQ(pCart->GetWorkList2()[0], boxes[6]);
    EXPECT_NEAR(boxes[6]->GetPositionX(), x0, 1e-5);
    EXPECT_EQ(boxes[6]->GetParentDevice(), pCart);

    EXPECT_EQ(pCart->TakeLoadByBarCode(""), boxes[0]);
    EXPECT_EQ(pCart->FindLoadByBarCode("B6"), boxes[6]);
    EXPECT_EQ(pCart->TakeLoadByBarCode("B6"), boxes[6]);
    EXPECT_EQ(pCart->TakeLoadByBarCode("none"), nullptr);
    for (CGLBox* p : {boxes[0], boxes[6]})
        m_doc.RemoveElement(p, 1);
    CGLElement* pOut = boxes[1];
    EXPECT_EQ(Cart(1.0f, 0.6f)->TakeFromLowerShelf(pOut, ""), 0);
    EXPECT_EQ(pOut, nullptr);
    EXPECT_EQ(pCart->AddBox(Load<CGLPalletOfBara>("P", 0.3f, 0.2f, 0.3f)), 0); // not its kind
}

TEST_F(PickingCartTest, CartonsGoIntoTheirContainerOnceOneStandsOnTheCart)
{
    CGLPickingCart* pCart = Cart(1.0f, 0.6f);
    CGLBoxOfCarton* pEarly = Carton("A", 3, "OC2");
    EXPECT_EQ(pCart->AddBox(pEarly), 1);
    EXPECT_EQ(pEarly->GetParentDevice(), pCart); // no container yet: the carton store
    auto* c1 = Load<CGLOricon>("OC1", 0.4f, 0.3f, 0.3f);
    auto* c2 = Load<CGLOricon>("OC2", 0.4f, 0.3f, 0.3f);
    ASSERT_EQ(pCart->AddBox(c1), 1);
    ASSERT_EQ(pCart->AddBox(c2), 1);
    CGLBoxOfCarton* pLate = Carton("A", 4, "OC2");
    EXPECT_EQ(pCart->AddBox(pLate), 1);
    EXPECT_EQ(pLate->GetParentDevice(), c2);
    CGLBoxOfCarton* pAny = Carton("B", 1, "");
    EXPECT_EQ(pCart->AddBox(pAny), 1);
    EXPECT_EQ(pAny->GetParentDevice(), c1);       // an empty destination: the first lower load
    EXPECT_EQ(pCart->GetProductQuantity("A"), 0); // the cart answers no quantities
    EXPECT_EQ(c2->GetProductQuantity("A"), 4);
}

TEST_F(PickingCartTest, RecordKeepsBothShelves)
{
    CGLPickingCart* pCart = Cart(1.0f, 0.6f);
    for (int i = 0; i < 7; ++i)
        pCart->AddBox(Load<CGLBox>("B", 0.3f, 0.2f, 0.3f));
    CArchive out;
    out.WriteObject(pCart);
    std::unique_ptr<CGLPickingCart> pCopy(RoundTrip<CGLPickingCart>(pCart));
    ASSERT_NE(pCopy, nullptr);
    CArchive out2;
    out2.WriteObject(pCopy.get());
    EXPECT_EQ(out2.GetBuffer(), out.GetBuffer());
    std::unique_ptr<CGLPalletOfBara> pDup(pCart->Create());
    ASSERT_NE(pDup, nullptr);
    EXPECT_EQ(pDup->GetName().rfind("PICKING_CART_", 0), 0u);
    EXPECT_NE(pDup->m_nId, pCart->m_nId);
}

// Applying the settings (as the model builder does on creating an element): the cart refreshes
// its automatic colour from its first carton and marks itself moved; a folding container does
// neither.
TEST_F(PickingCartTest, ApplyingSettingsRefreshesTheCartsColourButNotAContainers)
{
    CGLPickingCart* pCart = Cart(1.0f, 0.6f);
    auto* pContainer = Load<CGLOricon>("OC1", 0.4f, 0.3f, 0.3f);
    const struct
    {
        CGLPalletOfBara* pCarrier;
        float fRed;
        bool bMoved;
    } cases[] = {{pCart, 0.55f, true}, {pContainer, 0.0f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pCarrier->GetName());
        ASSERT_EQ(c.pCarrier->AddBox(Carton("A", 3, "")), 1); // 'A' = 65: red 0.07 * 5 + 0.2
        c.pCarrier->SetColor3R(0.0f);
        c.pCarrier->SetChanged(false);
        EXPECT_EQ(c.pCarrier->InitializeDeviceLink(), 1);
        EXPECT_NEAR(c.pCarrier->GetColor3R(), c.fRed, 1e-5);
        EXPECT_EQ(c.pCarrier->IsChanged(), c.bMoved);
    }
}

// A cart copied in place keeps Limit, which the carrier of loose goods copies with the element's
// settings.
TEST_F(PickingCartTest, ACopyInPlaceKeepsLimit)
{
    CGLPickingCart* pCart = Cart(1.0f, 1.0f);
    pCart->SetLimit(1);
    m_doc.ReplaceByCopy(pCart);
    ASSERT_EQ(m_doc.GetSelectionList().size(), 1u);
    auto* pCopy = dynamic_cast<CGLPickingCart*>(m_doc.GetSelectionList().front());
    ASSERT_NE(pCopy, nullptr);
    ASSERT_NE(pCopy, pCart);
    EXPECT_EQ(pCopy->GetLimit(), 1);
}

// The upper shelf opens a new layer on the last one when no row is left. A limited cart refuses
// the load that would stand above its height and marks itself full (action value -1); without
// the limit the layer is opened anyway. A folding container stands with a tenth of its height.
TEST_F(PickingCartTest, TheUpperShelfStacksLayersUpToTheCartsHeightWhenLimited)
{
    const struct
    {
        const char* pszCase;
        bool bContainer;
        float fHeight;
        int bLimit;
        int nPlaced;
        float fBase, fRoom;
    } cases[] = {
        {"a box over the height, limited", false, 0.6f, 1, 0, 0.0f, -1.0f},
        {"a box over the height, no limit", false, 0.6f, 0, 1, 0.6f, 10.0f},
        {"a tall container counts a tenth", true, 3.0f, 1, 1, 0.3f, 10.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszCase);
        CGLPickingCart* pCart = Cart(1.0f, 0.6f);
        pCart->SetLimit(c.bLimit);
        const auto Next = [&]() -> CGLElement*
        {
            if (c.bContainer)
                return Load<CGLOricon>("C", 0.3f, 0.2f, c.fHeight);
            return Load<CGLBox>("B", 0.3f, 0.2f, c.fHeight);
        };
        for (int i = 0; i < 12; ++i) // two rows of three on each shelf
            ASSERT_EQ(pCart->AddBox(Next()), 1);
        ASSERT_EQ(pCart->GetWorkList().size(), 6u);
        ASSERT_EQ(pCart->GetWorkList2().size(), 6u);
        CGLElement* pLast = Next();
        EXPECT_EQ(pCart->AddBox(pLast), c.nPlaced);
        EXPECT_FLOAT_EQ(pCart->m_fRoomLength, c.fRoom);
        if (c.nPlaced == 0)
        {
            EXPECT_EQ(pCart->GetWorkList2().size(), 6u);
            m_doc.RemoveElement(pLast, 1);
            continue;
        }
        ASSERT_EQ(pCart->GetWorkList2().back(), pLast);
        EXPECT_NEAR(pLast->GetPositionZ(), c.fBase, 1e-5); // on the layer below
        EXPECT_NEAR(pLast->GetPositionX(), 1.0f / 30.0f + 0.15f - 0.5f, 1e-5);
        EXPECT_NEAR(pLast->GetPositionY(), 0.6f / 30.0f + 0.1f - 0.3f, 1e-5);
    }
}

// The upper shelf's room above it: a run reset gives it the cart's height, a shelf emptied by
// taking gives it 1.0 again. A limited cart 2.0 high with two rows of boxes 0.6 high on its upper
// shelf opens a second layer only while 1.4 is left above the first.
TEST_F(PickingCartTest, TheUpperShelfsRoomComesFromTheResetOrFromAnEmptiedShelf)
{
    const struct
    {
        const char* pszCase;
        bool bReset, bEmptied;
        int nPlaced;
    } cases[] = {
        {"a new cart", false, false, 0},
        {"after the run reset", true, false, 1},
        {"after the reset, the shelves emptied by taking", true, true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszCase);
        CGLPickingCart* pCart = Cart(1.0f, 0.6f);
        pCart->SetSize(1.0f, 0.6f, 2.0f);
        pCart->SetLimit(1);
        if (c.bReset)
        {
            EXPECT_EQ(pCart->ResetForRun(), 1);
        }
        if (c.bEmptied)
        {
            pCart->AddBox(Load<CGLBox>("T", 0.3f, 0.2f, 0.6f));
            CGLElement* pTaken = pCart->TakeLoadByBarCode("T");
            ASSERT_NE(pTaken, nullptr);
            m_doc.RemoveElement(pTaken, 1);
        }
        for (int i = 0; i < 12; ++i)
            ASSERT_EQ(pCart->AddBox(Load<CGLBox>("B", 0.3f, 0.2f, 0.6f)), 1);
        CGLBox* pLast = Load<CGLBox>("B", 0.3f, 0.2f, 0.6f);
        EXPECT_EQ(pCart->AddBox(pLast), c.nPlaced);
        if (c.nPlaced == 0)
            m_doc.RemoveElement(pLast, 1);
        else
            EXPECT_NEAR(pLast->GetPositionZ(), 0.6f, 1e-5);
    }
}

// A cart saved while it is being filled goes on placing as the unsaved one does: the cursors of
// both shelves and its container mark are kept.
TEST_F(PickingCartTest, ACartSavedWhileFilledGoesOnAsTheUnsavedOne)
{
    std::vector<std::vector<float>> placed[2];
    for (bool bReopen : {false, true})
    {
        SCOPED_TRACE(bReopen ? "saved and opened again" : "unsaved");
        CQoremuDoc doc;
        auto* pCart = AddTo<CGLPickingCart>(doc, "PICKING_CART_");
        pCart->SetSize(1.0f, 0.6f, 1.0f);
        auto* pContainer = AddTo<CGLOricon>(doc, "ORICON_");
        pContainer->SetSize(0.3f, 0.2f, 0.3f);
        pContainer->SetBarCode("OC");
        ASSERT_EQ(pCart->AddBox(pContainer), 1);
        for (int i = 0; i < 7; ++i) // the lower shelf full, one on the upper
        {
            auto* p = AddTo<CGLBox>(doc, "BOX_");
            p->SetSize(0.3f, 0.2f, 0.3f);
            ASSERT_EQ(pCart->AddBox(p), 1);
        }
        CQoremuDoc opened;
        std::string strError;
        CQoremuDoc* pRun = RunOnAsSavedOrNot(doc, opened, bReopen, strError);
        ASSERT_NE(pRun, nullptr) << strError;
        auto* pOn = dynamic_cast<CGLPickingCart*>(pRun->FindElement(pCart->GetName()));
        ASSERT_NE(pOn, nullptr);
        for (int i = 0; i < 3; ++i)
        {
            auto* p = AddTo<CGLBox>(*pRun, "BOX_");
            p->SetSize(0.3f, 0.2f, 0.3f);
            ASSERT_EQ(pOn->AddBox(p), 1);
            placed[bReopen].push_back({p->GetPositionX(), p->GetPositionY(), p->GetPositionZ()});
        }
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pRun->CreateBoxOfCarton());
        pCarton->SetProductCode("A");
        pCarton->SetQuantity(2);
        pCarton->SetDestination("OC");
        ASSERT_EQ(pOn->AddBox(pCarton), 1);
        EXPECT_EQ(pCarton->GetParentDevice(), pOn->FindLoadByBarCode("OC"));
        EXPECT_EQ(pOn->GetWorkList2().size(), 5u);
    }
    EXPECT_EQ(placed[1], placed[0]);
}

// A box found for a carton's destination refuses it; a pallet placed on the cart routes later
// cartons as a container does; the location query ignores which list it is asked for.
TEST_F(PickingCartTest, CartonsRoutedToABoxAreRefusedAndAPalletRoutesAsAContainer)
{
    CGLPickingCart* pCart = Cart(1.0f, 0.6f);
    ASSERT_EQ(pCart->AddBox(Load<CGLBox>("BX", 0.3f, 0.2f, 0.3f)), 1);
    auto* pPallet = Load<CGLPallet>("PL", 0.3f, 0.2f, 0.1f);
    ASSERT_EQ(pCart->AddBox(pPallet), 1);
    CGLBoxOfCarton* pToBox = Carton("A", 1, "BX");
    EXPECT_EQ(pCart->AddBox(pToBox), 0);
    m_doc.RemoveElement(pToBox, 1);
    CGLBoxOfCarton* pToPallet = Carton("A", 1, "PL");
    EXPECT_EQ(pCart->AddBox(pToPallet), 1);
    EXPECT_EQ(pToPallet->GetParentDevice(), pPallet);
    for (int nWhich : {0, 1, 2})
        EXPECT_EQ(pCart->FindLocationByBarCode("PL", nWhich), pPallet);
}

// A take that finds nothing on the upper shelf leaves the last load looked at in the out-argument
// and on the shelf; deleting the cart takes the loads of both shelves out of the model.
TEST_F(PickingCartTest, AMissedTakeKeepsTheLoadAndDeletingTheCartRemovesBothShelves)
{
    CGLPickingCart* pCart = Cart(1.0f, 0.6f);
    auto* pLow = Load<CGLBox>("L", 0.9f, 0.55f, 0.3f);
    auto* pUp = Load<CGLBox>("U", 0.9f, 0.55f, 0.3f);
    ASSERT_EQ(pCart->AddBox(pLow), 1);
    ASSERT_EQ(pCart->AddBox(pUp), 1);
    ASSERT_EQ(pCart->GetWorkList2(), (CElementList{pUp}));
    CGLElement* pOut = nullptr;
    EXPECT_EQ(pCart->TakeFromUpperShelf(pOut, "X"), 0);
    EXPECT_EQ(pOut, pUp);
    EXPECT_EQ(pCart->GetWorkList2().size(), 1u);
    const std::string strUp = pUp->GetName(), strLow = pLow->GetName();
    m_doc.ClearSelection();
    m_doc.SelectElement(pCart);
    m_doc.OnDelete();
    EXPECT_EQ(m_doc.FindElement(strUp), nullptr);
    EXPECT_EQ(m_doc.FindElement(strLow), nullptr);
}
