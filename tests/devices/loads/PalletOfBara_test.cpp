#include "data/DataRecords.h"
#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/loads/PickingCart.h"
#include "document/QoremuDoc.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/SharedFunctions.h"
#include "platform/Messages.h"
#include "platform/Text.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"

#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>

namespace
{
class PalletOfBaraTest : public ::testing::Test
{
protected:
    // A listed carton of the document: 6 pieces per inner, 2 inners per outer.
    CGLBoxOfCarton* Carton(const std::string& strProduct, int nQuantity,
                           const std::string& strExt = "")
    {
        auto* p = dynamic_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
        p->SetProductCode(strProduct);
        p->SetKeyText(strExt);
        p->SetQuantity(nQuantity);
        p->SetBaraSize(0.1f, 0.1f, 0.1f);
        p->SetInnerSize(0.2f, 0.2f, 0.2f);
        p->SetOuterSize(0.4f, 0.3f, 0.5f);
        p->SetBaraPieces(1);
        p->SetInnerPieces(6);
        p->SetOuterPieces(12);
        p->SetInnersPerOuter(2);
        p->SetDestination("");
        return p;
    }
    CGLPalletOfBara* Pallet(float l = 1.0f, float w = 1.0f, float h = 1.0f)
    {
        auto* p = AddTo<CGLPalletOfBara>(m_doc, "PALLET_");
        p->SetSize(l, w, h);
        return p;
    }
    template <class T> T* Load(const std::string& strPrefix, float l, float w, float h)
    {
        T* p = AddTo<T>(m_doc, strPrefix);
        p->SetSize(l, w, h);
        return p;
    }
    static std::vector<std::string> Codes(const CElementList& list)
    {
        std::vector<std::string> codes;
        for (CGLElement* p : list)
            codes.push_back(dynamic_cast<CGLBoxOfCarton*>(p)->GetProductCode());
        return codes;
    }
    CQoremuDoc m_doc;
};

// Writes a load record under the pallet's class name, then the fields the test gives.
class CBaraRecordWriter : public CBASEWork
{
public:
    const CRuntimeClass* GetRuntimeClass() const override { return RUNTIME_CLASS(CGLPalletOfBara); }
    void Serialize(CArchive& ar) override
    {
        CBASEWork::Serialize(ar);
        m_fields(ar);
    }
    std::function<void(CArchive&)> m_fields;
};
} // namespace

// Its defaults free a move lock (the flags that stop MoveBy); the element's Lock, which lets
// the document remove it, is not one of them.
TEST_F(PalletOfBaraTest, ItsDefaultsFreeTheMoveLock)
{
    CGLPalletOfBara* pPallet = Pallet();
    pPallet->SetBit(ELEMENT_FLAG_NO_MOVE | ELEMENT_FLAG_KEEP_X, true);
    pPallet->SetLock(1);
    pPallet->InitializeElement();
    pPallet->MoveBy(0.5f, 0.0f, 0.25f);
    EXPECT_FLOAT_EQ(pPallet->GetLocalX(), 0.5f);
    EXPECT_FLOAT_EQ(pPallet->m_fPositionY, 0.25f);
    EXPECT_EQ(pPallet->GetLock(), 1);
    EXPECT_FLOAT_EQ(pPallet->GetActionValue(), 10.0f);
}

// A carrier made by its class, as a model file or the stock manager makes one: 1 x 1 x 1 in its
// own colours, colouring itself from its goods, contents not shown, no deck, and the whole
// height free for loads under Limit.
TEST_F(PalletOfBaraTest, ANewCarrierHasItsOwnSizeColoursAndSwitches)
{
    std::unique_ptr<CGLElement> pMade(CreateElementByClassName(
        RUNTIME_CLASS(CGLPalletOfBara), 0.0f, 0.0f, 0.0f, "PALLET_OF_BARA_1", 1, &m_doc));
    auto* p = dynamic_cast<CGLPalletOfBara*>(pMade.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::make_tuple(p->GetLength(), p->GetWidth(), p->GetHeight()),
              std::make_tuple(1.0f, 1.0f, 1.0f));
    using RGB = std::tuple<float, float, float>;
    EXPECT_EQ(RGB(p->GetColor1R(), p->GetColor1G(), p->GetColor1B()), RGB(0.4f, 0.8f, 0.3f));
    EXPECT_EQ(RGB(p->GetColor2R(), p->GetColor2G(), p->GetColor2B()), RGB(0.8f, 0.8f, 0.8f));
    EXPECT_EQ(RGB(p->GetColor3R(), p->GetColor3G(), p->GetColor3B()), RGB(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(p->GetAutoColor(), 1);
    EXPECT_EQ(p->GetShowContents(), 0);
    EXPECT_EQ(p->GetDeckStyle(), 0);
    EXPECT_EQ(p->GetLimit(), 0);
    EXPECT_FLOAT_EQ(p->GetFreeRoom(nullptr, nullptr), 10.0f);
    p->SetLimit(1);
    EXPECT_FLOAT_EQ(p->GetFreeRoom(nullptr, nullptr), 1.0f);
    EXPECT_FLOAT_EQ(p->GetLoadedHeight(), 0.07f);
    EXPECT_FLOAT_EQ(p->GetStackHeight(), 0.1f);
}

// The sheet shows the element's common values (none of a load's own), then the carrier's nine
// in a fixed order; each of them edits the carrier's own value.
TEST_F(PalletOfBaraTest, ItsSheetListsTheCommonValuesThenItsOwnNine)
{
    CGLPalletOfBara* pPallet = Pallet();
    const std::vector<std::string>& common = GetGlobalPropertyNames();
    const char* const aOwn[] = {"BarCode text", "Limit bool",      "Bank int",
                                "Bay int",      "Level int",       "Destination text",
                                "BatchID text", "MaxOfAccess int", "KenpinKubun text"};
    CPropertyList& list = GetClassProperties(pPallet);
    const std::vector<std::string> names = PropertyNames(*pPallet);
    ASSERT_EQ(names.size(), common.size() + std::size(aOwn));
    EXPECT_EQ(JoinLines(std::vector<std::string>(
                  names.begin(), names.begin() + static_cast<std::ptrdiff_t>(common.size()))),
              JoinLines(common));
    std::vector<std::string> own;
    for (std::size_t i = common.size(); i < names.size(); ++i)
        own.push_back(names[i] + " " + PropertyKindName(list.GetAt(static_cast<int>(i))));
    EXPECT_EQ(JoinLines(own), JoinLines(aOwn));

    for (const auto& [pszName, pszText] :
         {std::pair{"BarCode", "P-7"}, std::pair{"Limit", "1"}, std::pair{"Bank", "2"},
          std::pair{"Bay", "3"}, std::pair{"Level", "4"}, std::pair{"Destination", "D9"},
          std::pair{"BatchID", "B5"}, std::pair{"MaxOfAccess", "6"},
          std::pair{"KenpinKubun", "K8"}})
        list.GetAt(list.Find(pszName))->FromString(pPallet, pszText, "");
    EXPECT_EQ(pPallet->GetBarCode(), "P-7");
    EXPECT_EQ(pPallet->GetLimit(), 1);
    EXPECT_EQ(std::make_tuple(pPallet->GetBank(), pPallet->GetBay(), pPallet->GetLevel()),
              std::make_tuple(2, 3, 4));
    EXPECT_EQ(pPallet->GetDestination(), "D9");
    EXPECT_EQ(pPallet->GetBatchID(), "B5");
    EXPECT_EQ(pPallet->GetMaxOfAccess(), 6);
    EXPECT_EQ(pPallet->GetKenpinKubun(), "K8");
}

// A carrier that lets one worker at a time work on it frees the place of a worker removed from
// the model while it held it, so the next one gets in.
TEST_F(PalletOfBaraTest, AWorkerRemovedWhileItHeldAccessFreesTheCarrierForTheNext)
{
    CGLPalletOfBara* pPallet = Pallet();
    pPallet->SetMaxOfAccess(1);
    CGLElement* pFirst = AddTo<CGLElement>(m_doc, "WORKER_");
    CGLElement* pWaiting = AddTo<CGLElement>(m_doc, "WORKER_");
    CGLElement* pNext = AddTo<CGLElement>(m_doc, "WORKER_");
    int nFull = 0, nBusy = 0;
    ASSERT_EQ(pPallet->RequestAccess(pFirst, "", &nFull, &nBusy, 0), 1);
    ASSERT_EQ(pPallet->RequestAccess(pWaiting, "", &nFull, &nBusy, 0), 0);
    m_doc.RemoveElement(pFirst, 1);
    m_doc.RemoveElement(pWaiting, 1);
    EXPECT_EQ(pPallet->RequestAccess(pNext, "", &nFull, &nBusy, 0), 1);
    const CAccessEntry* pEntry = pPallet->FindAccessEntry("");
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(pEntry->m_Holders, std::vector<CGLElement*>{pNext});
    EXPECT_TRUE(pEntry->m_Waiters.empty());
}

TEST_F(PalletOfBaraTest, CartonsMergeByProductAndStaySorted)
{
    CGLPalletOfBara* pPallet = Pallet();
    CGLBoxOfCarton* a = Carton("A", 3, "X");
    CGLBoxOfCarton* a2 = Carton("A", 4, "X");
    EXPECT_EQ(pPallet->AddBox(Carton("B", 1)), 1);
    EXPECT_EQ(pPallet->AddBox(a), 1);
    EXPECT_EQ(pPallet->AddBox(Carton("C", 1)), 1);
    EXPECT_EQ(pPallet->AddBox(a2), 1);
    EXPECT_EQ(Codes(pPallet->GetWorkList2()), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(a->GetQuantity(), 7);
    EXPECT_EQ(a->GetParentDevice(), pPallet);
    EXPECT_EQ(a2->GetParentDevice(), nullptr); // merged, leaves at the end of the step
    m_doc.DrainRemovalQueue();
    EXPECT_FALSE(m_doc.IsInElementList(a2));
    EXPECT_EQ(pPallet->GetProductQuantity("A"), 7);
    // Unlimited pieces of a held product make its carton unlimited (not one piece fewer), and
    // an unlimited carton stays unlimited when more pieces of its product arrive.
    EXPECT_EQ(pPallet->AddBox(Carton("A", -1, "X")), 1);
    EXPECT_EQ(a->GetQuantity(), -1);
    a->SetQuantity(-1);
    pPallet->AddBox(Carton("A", 5, "X"));
    EXPECT_EQ(a->GetQuantity(), -1);
    // Not a load of its kind: an element, or a plain pallet.
    for (CGLElement* pOther : std::initializer_list<CGLElement*>{
             AddTo<CGLElement>(m_doc, "E_"), AddTo<CGLPallet>(m_doc, "PALLET_")})
    {
        EXPECT_EQ(pPallet->AddBox(pOther), 0) << pOther->GetName();
        EXPECT_EQ(pOther->GetParentDevice(), nullptr);
    }
    EXPECT_TRUE(pPallet->GetWorkList().empty());
}

// The carrier goes by the last carton put on it, merged or not: its location and handling codes,
// source number, batch and both load marks. Off a rack or a station the pallet-last mark closes
// nothing and stays on the carton.
TEST_F(PalletOfBaraTest, TheCarrierTakesTheCodesOfTheLastCartonPutOnIt)
{
    CGLPalletOfBara* pPallet = Pallet(1.2f, 1.0f, 1.0f);
    const struct
    {
        const char *pszLocation, *pszHandling, *pszBatch;
        int nSource, nMark1, nMark2;
    } cartons[] = {{"L1", "H1", "B1", 5, 1, 0}, {"L2", "H2", "B2", 7, 0, 1}};
    CGLBoxOfCarton* pLast = nullptr;
    for (const auto& c : cartons)
    {
        SCOPED_TRACE(c.pszLocation);
        pLast = Carton("A", 2);
        pLast->SetLocationCode(c.pszLocation);
        pLast->SetHandlingCode(c.pszHandling);
        pLast->SetBatchID(c.pszBatch);
        pLast->SetSourceNumber(c.nSource);
        pLast->SetLoadMark1(c.nMark1);
        pLast->SetLoadMark2(c.nMark2);
        ASSERT_EQ(pPallet->AddBox(pLast), 1);
        EXPECT_EQ(pPallet->GetLocationCode(), c.pszLocation);
        EXPECT_EQ(pPallet->GetHandlingCode(), c.pszHandling);
        EXPECT_EQ(pPallet->GetBatchID(), c.pszBatch);
        EXPECT_EQ(pPallet->GetSourceNumber(), c.nSource);
        EXPECT_EQ(pPallet->IsLoadMark1(), c.nMark1);
        EXPECT_EQ(pPallet->IsLoadMark2(), c.nMark2);
    }
    EXPECT_EQ(pPallet->GetProductQuantity("A"), 4);
    EXPECT_EQ(pPallet->GetWorkList2().size(), 1u);
    EXPECT_FALSE(pPallet->IsClosed());
    EXPECT_EQ(pLast->IsLoadMark2(), 1);
}

// Pieces a depalletizing station puts back or takes off count against the product's carton in
// the store (its own quantity for 0, an unlimited one unchanged); a product not held yet gets a
// copy of the carton with no bar code of its own, unless the count is negative; the carton handed
// in stays where it was.
TEST_F(PalletOfBaraTest, PiecesFromAStationCountAgainstTheStore)
{
    struct
    {
        bool bHeld;      // the store holds the product already (5 pieces)
        bool bUnlimited; // that carton is unlimited
        int n;           // the pieces the station names
        int nIn;         // the pieces of the carton it hands in (-1: unlimited)
        int nStored;     // the store's quantity of the product afterwards; -2: not held
    } const aCases[] = {
        {true, false, 0, 3, 8},    {true, false, 2, 3, 7},   {true, false, -1, 3, 4},
        {true, true, 2, 3, -1},    {false, false, 0, 3, 3},  {false, false, 4, 3, 4},
        {false, false, -1, 3, -2}, {true, false, 0, -1, -1}, {true, false, -1, -1, 4},
        {false, false, 0, -1, -1},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.bHeld << c.bUnlimited << " " << c.n << " " << c.nIn);
        CGLPalletOfBara* pPallet = Pallet();
        CGLBoxOfCarton* pKept = nullptr;
        if (c.bHeld)
        {
            pKept = Carton("A", c.bUnlimited ? -1 : 5);
            ASSERT_EQ(pPallet->AddBox(pKept), 1);
        }
        CGLElement* pStation = AddTo<CGLElement>(m_doc, "STATION_");
        CGLBoxOfCarton* pIn = Carton("A", c.nIn);
        pIn->SetBarCode("BC1");
        pIn->SetParentLink(pStation);
        pPallet->AddCartonFromStation(pIn, c.n);
        EXPECT_EQ(pIn->GetParentDevice(), pStation);
        EXPECT_EQ(pIn->GetQuantity(), c.nIn);
        if (c.nStored == -2)
        {
            EXPECT_TRUE(pPallet->GetWorkList2().empty());
            continue;
        }
        ASSERT_EQ(pPallet->GetWorkList2().size(), 1u);
        auto* pStored = dynamic_cast<CGLBoxOfCarton*>(pPallet->GetWorkList2().front());
        ASSERT_NE(pStored, nullptr);
        EXPECT_EQ(pStored->GetQuantity(), c.nStored);
        if (c.bHeld)
            EXPECT_EQ(pStored, pKept);
        else
        {
            EXPECT_NE(pStored, pIn);
            EXPECT_EQ(pStored->GetProductCode(), "A");
            EXPECT_EQ(pStored->GetBarCode(), "");
            EXPECT_EQ(pStored->m_strName.rfind("BOX_OF_CARTON_", 0), 0u) << pStored->m_strName;
            EXPECT_EQ(pStored->GetParentDevice(), pPallet);
        }
    }
}

TEST_F(PalletOfBaraTest, DeckLayoutInRowsAndLayers)
{
    CGLPalletOfBara* pPallet = Pallet(1.2f, 1.0f, 1.0f);
    CGLBox* b[3];
    for (CGLBox*& p : b)
    {
        p = Load<CGLBox>("BOX_", 0.5f, 0.4f, 0.3f);
        p->SetPlacedDevice(1);
        ASSERT_EQ(pPallet->AddBox(p), 1);
        EXPECT_EQ(p->IsPlacedDevice(), 0) << "it turns with the pallet";
    }
    EXPECT_NEAR(b[0]->GetPositionX(), 0.04f + 0.25f - 0.6f, 1e-5);
    EXPECT_NEAR(b[1]->GetPositionX(), b[0]->GetPositionX() + 0.52f, 1e-5);
    EXPECT_NEAR(b[2]->GetPositionX(), b[0]->GetPositionX(), 1e-5); // a new row
    EXPECT_NEAR(b[2]->GetPositionY() - b[0]->GetPositionY(), 0.42f, 1e-5);
    EXPECT_EQ(b[2]->GetParentDevice(), pPallet);
    EXPECT_NEAR(pPallet->GetLoadedHeight(), 0.07f + 0.3f, 1e-5);
    // A carton kept in the store goes with the pallet too.
    CGLBoxOfCarton* pCarton = Carton("A", 3);
    pCarton->SetPlacedDevice(1);
    ASSERT_EQ(pPallet->AddBox(pCarton), 1);
    EXPECT_EQ(pCarton->GetParentDevice(), pPallet);
    EXPECT_EQ(pCarton->IsPlacedDevice(), 0);
    // Where the pallet stands, its loads stand: moved 5 m along, the first box is 5 m further.
    float fBefore = 0.0f, fAfter = 0.0f;
    b[0]->GetPlacedPosition(&fBefore, nullptr, nullptr);
    pPallet->SetLocalPosition(pPallet->GetLocalX() + 5.0f, 0.0f, pPallet->GetPositionY());
    b[0]->GetPlacedPosition(&fAfter, nullptr, nullptr);
    EXPECT_NEAR(fAfter - fBefore, 5.0f, 1e-4);

    // With Limit a load that opens a layer without room above is refused.
    CGLPalletOfBara* pLow = Pallet(1.0f, 1.0f, 0.6f);
    pLow->SetLimit(1);
    ASSERT_EQ(pLow->AddBox(Load<CGLBox>("BOX_", 0.9f, 0.9f, 0.3f)), 1);
    EXPECT_EQ(pLow->AddBox(Load<CGLBox>("BOX_", 0.9f, 0.9f, 0.3f)), 0);
    EXPECT_FLOAT_EQ(pLow->GetActionValue(), -1.0f);
    EXPECT_EQ(pLow->GetWorkList().size(), 1u);
    // The mark is the element's own value and goes with the model file.
    std::unique_ptr<CGLPalletOfBara> pLowCopy(RoundTrip<CGLPalletOfBara>(pLow));
    ASSERT_NE(pLowCopy, nullptr);
    EXPECT_FLOAT_EQ(pLowCopy->GetActionValue(), -1.0f);
    EXPECT_FLOAT_EQ(Pallet(1.0f, 1.0f, 1.0f)->GetActionValue(), 10.0f);

    // An empty pallet without deck stacks as a tenth of its height.
    EXPECT_FLOAT_EQ(Pallet(1.0f, 1.0f, 0.5f)->GetStackHeight(), 0.05f);
}

// Limit set on a pallet of loose goods, a folding container or a picking cart is still set in the
// model saved and opened again: the reopened pallet refuses a load that opens a layer without room
// above, as the one saved does.
TEST_F(PalletOfBaraTest, ASavedModelKeepsTheCarriersLimit)
{
    CGLPalletOfBara* pPallet = Pallet(1.0f, 1.0f, 0.6f);
    CGLPalletOfBara* pOpen = Pallet(1.0f, 1.0f, 0.6f);
    const std::vector<CGLPalletOfBara*> carriers = {
        pPallet, pOpen, AddTo<CGLOricon>(m_doc, "ORICON_"), AddTo<CGLPickingCart>(m_doc, "CART_")};
    CMessageParam on;
    on.SetBool(1);
    for (CGLPalletOfBara* p : carriers)
        if (p != pOpen)
        {
            ASSERT_TRUE(SetClassPropertyValue(p, "Limit", on)) << p->GetName();
        }
    CQoremuDoc copy;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(m_doc, copy, strError)) << strError;
    for (CGLPalletOfBara* pOriginal : carriers)
    {
        SCOPED_TRACE(pOriginal->GetName());
        CGLElement* p = copy.FindElement(pOriginal->GetName());
        ASSERT_NE(p, nullptr);
        CMessageParam limit;
        ASSERT_TRUE(GetClassPropertyValue(p, "Limit", limit));
        EXPECT_EQ(limit.GetBool(), pOriginal == pOpen ? 0 : 1);
    }
    for (CGLPalletOfBara* pOriginal : {pPallet, pOpen})
    {
        auto* p = dynamic_cast<CGLPalletOfBara*>(copy.FindElement(pOriginal->GetName()));
        ASSERT_NE(p, nullptr);
        int nTaken = 0;
        for (int i = 0; i < 2; ++i)
        {
            auto* pBox = AddTo<CGLBox>(copy, "BOX_");
            pBox->SetSize(0.9f, 0.9f, 0.3f);
            nTaken += p->AddBox(pBox);
        }
        EXPECT_EQ(nTaken, pOriginal == pOpen ? 2 : 1) << pOriginal->GetName();
    }
    copy.CloseDocument();
}

// A deck emptied by taking its loads off (a worker's take by bar code) is laid out afresh: the
// next load stands at the first place on the deck, not beyond the pallet's edge or above the
// layers that were there, and Limit does not refuse it for the height those layers used.
TEST_F(PalletOfBaraTest, AnEmptiedDeckIsLaidOutAfresh)
{
    CGLPalletOfBara* pPallet = Pallet(1.2f, 1.0f, 0.7f);
    pPallet->SetLimit(1);
    for (int i = 0; i < 5; ++i) // two rows of two, then a second layer
        ASSERT_EQ(pPallet->AddBox(Load<CGLBox>("BOX_", 0.5f, 0.4f, 0.3f)), 1) << i;
    ASSERT_NEAR(pPallet->GetLoadedHeight(), 0.07f * 0.7f + 0.3f + 0.3f, 1e-5);
    CGLElement* pTaken = nullptr;
    while (pPallet->FindWorkByBarCode(&pTaken, "") != 0)
        pTaken->SetParentLink(nullptr);
    ASSERT_TRUE(pPallet->GetWorkList().empty());

    CGLBox* pNext = Load<CGLBox>("BOX_", 0.5f, 0.4f, 0.3f);
    ASSERT_EQ(pPallet->AddBox(pNext), 1);
    EXPECT_NEAR(pNext->GetPositionX(), 0.04f + 0.25f - 0.6f, 1e-5);
    EXPECT_NEAR(pNext->GetPositionY(), 1.0f / 30.0f + 0.2f - 0.5f, 1e-5);
    EXPECT_NEAR(pNext->GetPositionZ(), 0.0f, 1e-5);
    EXPECT_NEAR(pPallet->GetLoadedHeight(), 0.07f * 0.7f + 0.3f, 1e-5);
    // A second load goes beside it in the same row, as on a new pallet.
    CGLBox* pBeside = Load<CGLBox>("BOX_", 0.5f, 0.4f, 0.3f);
    ASSERT_EQ(pPallet->AddBox(pBeside), 1);
    EXPECT_NEAR(pBeside->GetPositionX(), pNext->GetPositionX() + 0.52f, 1e-5);
    EXPECT_NEAR(pBeside->GetPositionY(), pNext->GetPositionY(), 1e-5);
}

// The run reset of a carrier standing on its own in the model: it stays, its loads of both lists
// leave the model, it is no longer closed nor marked for release, and a limited carrier has its
// whole height free for loads again.
TEST_F(PalletOfBaraTest, TheRunResetEmptiesTheCarrierAndFreesItsHeight)
{
    CGLPalletOfBara* pPallet = Pallet(1.2f, 1.0f, 0.7f);
    pPallet->SetLimit(1);
    std::vector<std::string> loads;
    for (int i = 0; i < 5; ++i) // two rows of two, then a second layer
    {
        CGLBox* pBox = Load<CGLBox>("BOX_", 0.5f, 0.4f, 0.3f);
        loads.push_back(pBox->GetName());
        ASSERT_EQ(pPallet->AddBox(pBox), 1) << i;
    }
    for (const char* pszProduct : {"B", "A"})
    {
        CGLBoxOfCarton* pCarton = Carton(pszProduct, 4);
        loads.push_back(pCarton->GetName());
        ASSERT_EQ(pPallet->AddBox(pCarton), 1);
    }
    pPallet->SetClosed(true);
    pPallet->SetReleaseMark(1);
    ASSERT_NEAR(pPallet->GetFreeRoom(nullptr, nullptr), 0.4f, 1e-5);
    ASSERT_EQ(pPallet->IsComplete(), 1);

    m_doc.OnSimulationReset();

    ASSERT_EQ(m_doc.FindElement(pPallet->GetName()), pPallet);
    EXPECT_TRUE(pPallet->GetWorkList().empty());
    EXPECT_TRUE(pPallet->GetWorkList2().empty());
    for (const std::string& strName : loads)
        EXPECT_EQ(m_doc.FindElement(strName), nullptr) << strName;
    EXPECT_FALSE(pPallet->IsClosed());
    EXPECT_EQ(pPallet->IsComplete(), 0);
    EXPECT_EQ(pPallet->GetReleaseMark(), 0);
    EXPECT_NEAR(pPallet->GetFreeRoom(nullptr, nullptr), 0.7f, 1e-6);
    CGLBox* pFirst = Load<CGLBox>("BOX_", 0.5f, 0.4f, 0.3f);
    ASSERT_EQ(pPallet->AddBox(pFirst), 1);
    EXPECT_NEAR(pFirst->GetPositionX(), 0.04f + 0.25f - 0.6f, 1e-5);
    EXPECT_NEAR(pFirst->GetPositionY(), 1.0f / 30.0f + 0.2f - 0.5f, 1e-5);
    EXPECT_NEAR(pFirst->GetPositionZ(), 0.0f, 1e-5);
}

// What a holder asks of the carrier: the height it stacks (a tenth of its own for an empty one
// without deck), the room for a load (10 without Limit, the height left with it), the loads it
// counts (each deck load once, the cartons by their pieces, the largest count once one is
// unlimited) and its speed (none while switched off or held).
TEST_F(PalletOfBaraTest, WhatAHolderAsksOfTheCarrier)
{
    const struct
    {
        const char* pszCase;
        int nDeckStyle;
        bool bLimit, bCarton;
        float fStack, fRoom;
    } cases[] = {
        {"empty, no deck", 0, false, false, 0.05f, 10.0f},
        {"empty on deck style 1", 1, false, false, 0.5f, 10.0f},
        {"empty on deck style 2, limited", 2, true, false, 0.5f, 0.5f},
        {"a carton, no deck, limited", 0, true, true, 0.5f, 0.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszCase);
        CGLPalletOfBara* pPallet = Pallet(1.2f, 1.0f, 0.5f);
        pPallet->SetDeckStyle(c.nDeckStyle);
        pPallet->SetLimit(c.bLimit ? 1 : 0);
        if (c.bCarton)
        {
            ASSERT_EQ(pPallet->AddBox(Carton("A", 3)), 1);
        }
        EXPECT_FLOAT_EQ(pPallet->GetStackHeight(), c.fStack);
        EXPECT_FLOAT_EQ(pPallet->GetFreeRoom(nullptr, nullptr), c.fRoom);
    }

    CGLPalletOfBara* pPallet = Pallet(1.2f, 1.0f, 0.5f);
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(pPallet->AddBox(Load<CGLBox>("BOX_", 0.3f, 0.3f, 0.2f)), 1);
    for (const auto& [pszProduct, nPieces] : {std::pair{"A", 3}, std::pair{"B", 4}})
        ASSERT_EQ(pPallet->AddBox(Carton(pszProduct, nPieces)), 1);
    EXPECT_EQ(pPallet->GetWorkCount(), 2 + 3 + 4);
    ASSERT_EQ(pPallet->AddBox(Carton("C", -1)), 1);
    EXPECT_EQ(pPallet->GetWorkCount(), INT_MAX);

    pPallet->SetSpeed(0.4f);
    pPallet->SetPower(1);
    EXPECT_FLOAT_EQ(pPallet->GetSpeed(), 0.4f);
    pPallet->SetLinkWord(1);
    EXPECT_FLOAT_EQ(pPallet->GetSpeed(), 0.0f) << "held";
    pPallet->SetLinkWord(0);
    pPallet->SetPower(0);
    EXPECT_FLOAT_EQ(pPallet->GetSpeed(), 0.0f) << "switched off";
}

TEST_F(PalletOfBaraTest, CartonForAContainerGoesIntoIt)
{
    CGLPalletOfBara* pPallet = Pallet(1.2f, 1.0f, 1.0f);
    auto* pContainer = Load<CGLOricon>("ORICON_", 0.5f, 0.4f, 0.3f);
    pContainer->SetBarCode("OC1");
    ASSERT_EQ(pPallet->AddBox(pContainer), 1);
    CGLBoxOfCarton* c = Carton("A", 5);
    c->SetDestination("OC1");
    EXPECT_EQ(pPallet->AddBox(c), 1);
    EXPECT_EQ(c->GetParentDevice(), pContainer);
    EXPECT_TRUE(pPallet->GetWorkList2().empty());
    EXPECT_EQ(pPallet->SumProductInContainers("A"), 5);
}

// A load arriving under the bar code of a load on the deck hands that load what it carries and
// stays as it is; with no depth left it is placed on the deck itself.
TEST_F(PalletOfBaraTest, ALoadUnderTheBarCodeOfADeckLoadHandsItItsLoads)
{
    CGLPalletOfBara* pPallet = Pallet(1.2f, 1.0f, 1.0f);
    auto* pContainer = Load<CGLOricon>("ORICON_", 0.5f, 0.4f, 0.3f);
    pContainer->SetBarCode("OC1");
    ASSERT_EQ(pPallet->AddBox(pContainer), 1);
    CGLPalletOfBara* pArriving = Pallet(0.5f, 0.4f, 0.3f);
    pArriving->SetBarCode("OC1");
    CGLBoxOfCarton* c = Carton("A", 5);
    ASSERT_EQ(pArriving->AddBox(c), 1);
    CGLBox* pBox = Load<CGLBox>("BOX_", 0.1f, 0.1f, 0.1f);
    ASSERT_EQ(pArriving->AddBox(pBox), 1);

    EXPECT_EQ(pPallet->AddBoxInto(pArriving, 1), 1);
    EXPECT_EQ(c->GetParentDevice(), pContainer);
    EXPECT_EQ(pBox->GetParentDevice(), pContainer);
    EXPECT_EQ(pContainer->GetProductQuantity("A"), 5);
    EXPECT_TRUE(pArriving->IsEmpty());
    EXPECT_EQ(pPallet->GetWorkList().size(), 1u); // the arriving load is not placed

    EXPECT_EQ(pPallet->AddBoxInto(pArriving, 0), 1);
    EXPECT_EQ(pArriving->GetParentDevice(), pPallet);
    EXPECT_EQ(pPallet->GetWorkList().size(), 2u);
}

// Two levels down: the arriving container's inner container meets the held container's inner
// one of the same bar code, which takes its carton; the inner container it came in stays on the
// arriving load instead of being held by nobody.
TEST_F(PalletOfBaraTest, HandingLoadsTwoLevelsDownKeepsTheLoadThatCarriedThem)
{
    CGLPalletOfBara* pPallet = Pallet(1.2f, 1.0f, 1.0f);
    auto* pHeld = Load<CGLOricon>("ORICON_", 0.6f, 0.5f, 0.4f);
    pHeld->SetBarCode("OC1");
    ASSERT_EQ(pPallet->AddBox(pHeld), 1);
    auto* pHeldInner = Load<CGLOricon>("ORICON_", 0.2f, 0.2f, 0.2f);
    pHeldInner->SetBarCode("OC2");
    ASSERT_EQ(pHeld->AddBox(pHeldInner), 1);

    auto* pArriving = Load<CGLOricon>("ORICON_", 0.6f, 0.5f, 0.4f);
    pArriving->SetBarCode("OC1");
    auto* pArrivingInner = Load<CGLOricon>("ORICON_", 0.2f, 0.2f, 0.2f);
    pArrivingInner->SetBarCode("OC2");
    ASSERT_EQ(pArriving->AddBox(pArrivingInner), 1);
    CGLBoxOfCarton* c = Carton("A", 5);
    ASSERT_EQ(pArrivingInner->AddBox(c), 1);

    EXPECT_EQ(pPallet->AddBoxInto(pArriving, 2), 1);
    EXPECT_EQ(c->GetParentDevice(), pHeldInner);
    EXPECT_EQ(pHeldInner->GetProductQuantity("A"), 5);
    ASSERT_EQ(pArriving->GetWorkList().size(), 1u);
    EXPECT_EQ(pArriving->GetWorkList()[0], pArrivingInner);
    EXPECT_EQ(pArrivingInner->GetParentDevice(), pArriving);
    EXPECT_TRUE(pArrivingInner->IsEmpty());
    EXPECT_EQ(pHeld->GetWorkList().size(), 1u); // the held container keeps only its own
}

TEST_F(PalletOfBaraTest, AutoColourAndDisplayNumberFromTheFirstProduct)
{
    CGLPalletOfBara* pPallet = Pallet();
    pPallet->AddBox(Carton("ABC", 9));
    EXPECT_NEAR(pPallet->GetColor3R(), 0.55f, 1e-5);
    EXPECT_NEAR(pPallet->GetColor3G(), 0.62f, 1e-5);
    EXPECT_NEAR(pPallet->GetColor3B(), 0.69f, 1e-5);
    EXPECT_EQ(pPallet->GetDisplayNumber(), 9);
    dynamic_cast<CGLBoxOfCarton*>(pPallet->GetWorkList2()[0])->SetQuantity(-1);
    // Settings applied from outside refresh the auto colour, as the element's callers do it.
    CGLElement* pElement = pPallet;
    EXPECT_EQ(pElement->InitializeDeviceLink(), 1);
    EXPECT_EQ(pPallet->GetDisplayNumber(), (65 + 66 + 67) % 125 + 125);
}

TEST_F(PalletOfBaraTest, ProductQuantitiesAndTheThirtyTwoCharacterRule)
{
    const std::string s40a = std::string(32, 'P') + "AAAAAAAA";
    const std::string s40b = std::string(32, 'P') + "BBBBBBBB";
    const std::string s31 = std::string(31, 'P');
    // The 32 characters are bytes of the model files' code page, where these count two each:
    // codes that part after 11 of them differ within the key, codes alike in 16 share it.
    std::string j11, j16;
    for (int i = 0; i < 11; ++i)
        j11 += "商";
    j16 = j11 + "商商商商商";
    struct Row
    {
        std::vector<std::pair<std::string, int>> cartons;
        std::string strAsk;
        int nQuantity, nRequired;
    };
    const Row rows[] = {
        {{{"A", 5}, {"A", 7}}, "A", 12, 12},
        {{{"A", 5}, {"A", -1}}, "A", -1, 12},
        {{{s40a, 5}, {s40b, 7}}, s40a, 12, 12},
        {{{s31, 5}, {s31 + "Q", 7}}, s31, 5, 12},
        {{{j11 + "甲商商商商商", 5}, {j11 + "乙商商商商商", 7}}, j11 + "甲商商商商商", 5, 12},
        {{{j16 + "甲", 5}, {j16 + "乙", 7}}, j16 + "甲", 12, 12},
        {{{"A", 5}}, "B", 0, 0},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.strAsk);
        CGLPalletOfBara* pPallet = Pallet();
        int nExt = 0;
        for (const auto& [strCode, n] : r.cartons)
            pPallet->AddBox(Carton(strCode, n, std::to_string(nExt++)));
        EXPECT_EQ(pPallet->GetProductQuantity(r.strAsk), r.nQuantity);
        EXPECT_EQ(pPallet->GetRequiredQuantity(r.strAsk), r.nRequired);
    }
    CGLPalletOfBara* pPallet = Pallet();
    CGLBoxOfCarton* c = Carton("A", 5);
    c->SetInnersPerOuter(0);
    pPallet->AddBox(c);
    EXPECT_EQ(pPallet->GetRequiredQuantity("A"), 0);
}

TEST_F(PalletOfBaraTest, TakeCartonOfProductByPackUnit)
{
    struct Row
    {
        const char* pszUnit;
        int nAsk, nTaken, nLeft; // nLeft -1: the source is gone
    };
    const Row rows[] = {
        {"inner", -1, 6, 14}, {"OUTER", -1, 12, 8}, {"bara", 25, 20, -1}, {"bara", 5, 5, 15}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.pszUnit);
        CGLPalletOfBara* pPallet = Pallet();
        CGLBoxOfCarton* pSource = Carton("A", 20);
        pPallet->AddBox(pSource);
        int nTaken = 0;
        auto* pNew = dynamic_cast<CGLBoxOfCarton*>(
            pPallet->TakeCartonOfProduct("A", r.pszUnit, r.nAsk, nTaken));
        ASSERT_NE(pNew, nullptr);
        EXPECT_EQ(nTaken, r.nTaken);
        EXPECT_EQ(pNew->GetQuantity(), r.nTaken);
        EXPECT_EQ(pNew->GetPackUnit(), qtext::ToUpper(r.pszUnit));
        EXPECT_EQ(pNew->GetName().rfind("BOX_OF_CARTON_", 0), 0u);
        EXPECT_TRUE(m_doc.IsInElementList(pNew));
        if (r.nLeft < 0)
        {
            EXPECT_TRUE(pPallet->GetWorkList2().empty());
        }
        else
        {
            EXPECT_EQ(pSource->GetQuantity(), r.nLeft);
        }
    }
    CScopedMessageRecorder recorder;
    int nTaken = 0;
    EXPECT_EQ(Pallet()->TakeCartonOfProduct("Z", "bara", 1, nTaken), nullptr);
    EXPECT_EQ(recorder.GetCount(), 1u);
}

TEST_F(PalletOfBaraTest, BreakDownAndTakeQuantities)
{
    CGLPalletOfBara* pPallet = Pallet();
    pPallet->AddBox(Carton("A", 30));
    int nCartons, nOuters, nInners, nLoose, nTaken;
    ASSERT_TRUE(pPallet->BreakDownProduct("A", 27, nCartons, nOuters, nInners, nLoose, nTaken));
    EXPECT_EQ(std::vector<int>({nCartons, nOuters, nInners, nLoose, nTaken}),
              std::vector<int>({3, 2, 0, 3, 27}));
    std::vector<int> made;
    std::vector<std::string> units;
    for (CGLElement* p : pPallet->GetWorkList())
    {
        made.push_back(dynamic_cast<CGLBoxOfCarton*>(p)->GetQuantity());
        units.push_back(dynamic_cast<CGLBoxOfCarton*>(p)->GetPackUnit() + " " + p->GetBarCode());
    }
    EXPECT_EQ(made, (std::vector<int>{3, 12, 12}));
    EXPECT_EQ(units, (std::vector<std::string>{"BARA dummy", "OUTER dummy", "OUTER dummy"}));
    EXPECT_EQ(pPallet->GetFirstCartonQuantity("A"), 3);

    // No inners per outer: nothing to divide by, nothing taken.
    CGLPalletOfBara* pFlat = Pallet();
    CGLBoxOfCarton* c = Carton("B", 10);
    c->SetInnersPerOuter(0);
    pFlat->AddBox(c);
    EXPECT_FALSE(pFlat->BreakDownProduct("B", 5, nCartons, nOuters, nInners, nLoose, nTaken));
    EXPECT_EQ(c->GetQuantity(), 10);
    EXPECT_TRUE(pFlat->GetWorkList().empty());

    // 10 pieces from cartons of 6 and 8: the emptied first carton leaves.
    CGLPalletOfBara* pTwo = Pallet();
    CGLBoxOfCarton* c6 = Carton("C", 6, "1");
    CGLBoxOfCarton* c8 = Carton("C", 8, "2");
    pTwo->AddBox(c6);
    pTwo->AddBox(c8);
    EXPECT_EQ(pTwo->TakeProductQuantity("C", "", 10), 10);
    EXPECT_FALSE(m_doc.IsInElementList(c6));
    EXPECT_EQ(c8->GetQuantity(), 4);
    EXPECT_EQ(pTwo->GetWorkList2().size(), 1u);
}

TEST_F(PalletOfBaraTest, ContainersOnTheDeck)
{
    // Containers holding 12 (complete), 5 and 3 pieces of A, and one in use with 1.
    CGLPalletOfBara* pPallet = Pallet(3.0f, 3.0f, 1.0f);
    std::vector<CGLOricon*> containers;
    for (int n : {12, 5, 3, 1})
    {
        auto* o = Load<CGLOricon>("ORICON_", 0.5f, 0.4f, 0.3f);
        o->AddBox(Carton("A", n));
        ASSERT_EQ(pPallet->AddBox(o), 1);
        containers.push_back(o);
    }
    containers[3]->SetInUseMark(1);
    EXPECT_EQ(pPallet->SumProductInContainers("A"), 21);
    EXPECT_EQ(pPallet->CountContainersWithProduct("A"), 4);
    EXPECT_EQ(pPallet->CountCompleteOriconsWithProduct("A"), 1);
    int nCount = 0;
    EXPECT_EQ(pPallet->FindSmallestContainerWithProduct("A", nCount), 2);
    EXPECT_EQ(nCount, 3);
    EXPECT_EQ(pPallet->FindLastCompleteContainer("A", nCount), 0);
    EXPECT_EQ(nCount, 12);

    auto* pPicked = dynamic_cast<CGLBoxOfCarton*>(pPallet->PickFromContainerAt(1, "A", 2));
    ASSERT_NE(pPicked, nullptr);
    EXPECT_EQ(pPicked->GetQuantity(), 2);
    EXPECT_EQ(containers[1]->GetProductQuantity("A"), 3);

    // Containers are asked in list order: 7 pieces come from the first one alone.
    int nTotal = 0;
    auto* pGathered =
        dynamic_cast<CGLBoxOfCarton*>(pPallet->FindContainersWithProduct("A", "bara", 7, nTotal));
    ASSERT_NE(pGathered, nullptr);
    EXPECT_EQ(nTotal, 7);
    EXPECT_EQ(pGathered->GetQuantity(), 7);
    EXPECT_EQ(containers[0]->GetProductQuantity("A"), 5);
    // More than the containers hold: what there is in one carton, with the total.
    pGathered =
        dynamic_cast<CGLBoxOfCarton*>(pPallet->FindContainersWithProduct("A", "", 99, nTotal));
    ASSERT_NE(pGathered, nullptr);
    EXPECT_EQ(nTotal, 12);
    EXPECT_EQ(pGathered->GetQuantity(), 12);
    EXPECT_EQ(pPallet->SumProductInContainers("A"), 0);
}

// With no product named every container gives from its first carton, whatever it holds.
TEST_F(PalletOfBaraTest, ContainersGiveTheirFirstCartonsWhenNoProductIsNamed)
{
    CGLPalletOfBara* pPallet = Pallet(3.0f, 3.0f, 1.0f);
    std::vector<CGLOricon*> containers;
    for (const auto& [pszCode, n] : {std::pair{"A", 4}, std::pair{"B", 3}})
    {
        auto* o = Load<CGLOricon>("ORICON_", 0.5f, 0.4f, 0.3f);
        o->AddBox(Carton(pszCode, n));
        ASSERT_EQ(pPallet->AddBox(o), 1);
        containers.push_back(o);
    }
    int nTotal = 0;
    auto* pGathered =
        dynamic_cast<CGLBoxOfCarton*>(pPallet->FindContainersWithProduct("", "", 5, nTotal));
    ASSERT_NE(pGathered, nullptr);
    EXPECT_EQ(nTotal, 5);
    EXPECT_EQ(pGathered->GetQuantity(), 5);
    EXPECT_EQ(containers[0]->GetProductQuantity("A"), 0);
    EXPECT_EQ(containers[1]->GetProductQuantity("B"), 2);
}

// Gathering a product asks every container in turn: one that lacks it says so in its own words
// and gives nothing, the next one gives the pieces.
TEST_F(PalletOfBaraTest, GatheringAProductAsksEveryContainer)
{
    CGLPalletOfBara* pPallet = Pallet(3.0f, 3.0f, 1.0f);
    std::vector<CGLOricon*> containers;
    for (const auto& [pszCode, n] : {std::pair{"A", 4}, std::pair{"B", 3}})
    {
        auto* o = Load<CGLOricon>("ORICON_", 0.5f, 0.4f, 0.3f);
        o->AddBox(Carton(pszCode, n));
        ASSERT_EQ(pPallet->AddBox(o), 1);
        containers.push_back(o);
    }
    CScopedMessageRecorder recorder;
    int nTotal = 0;
    auto* pGathered =
        dynamic_cast<CGLBoxOfCarton*>(pPallet->FindContainersWithProduct("B", "", 2, nTotal));
    ASSERT_NE(pGathered, nullptr);
    EXPECT_EQ(nTotal, 2);
    EXPECT_EQ(pGathered->GetQuantity(), 2);
    EXPECT_EQ(containers[0]->GetProductQuantity("A"), 4);
    EXPECT_EQ(containers[1]->GetProductQuantity("B"), 1);
    EXPECT_EQ(recorder.GetCount(), 1u);
    EXPECT_TRUE(recorder.Contains("DEBUG:指定された商品(B)はこのパレット(" +
                                  containers[0]->GetName() + ")には乗っていません"));
}

TEST_F(PalletOfBaraTest, TakingContainersAndCartons)
{
    CGLPalletOfBara* pPallet = Pallet(3.0f, 3.0f, 1.0f);
    for (int n : {4, 12, 9})
    {
        auto* o = Load<CGLOricon>("ORICON_", 0.5f, 0.4f, 0.3f);
        o->AddBox(Carton("A", n));
        pPallet->AddBox(o);
    }
    CElementList out;
    CGLOricon* pLast = nullptr;
    int nPieces, nLeft, nNeeded, nToTake;
    pPallet->TakeProductFromContainers(out, pLast, "A", 10, nPieces, nLeft, nNeeded, nToTake);
    EXPECT_EQ(out.size(), 1u); // the 4 taken whole, 6 more from the 9
    EXPECT_EQ(nPieces, 4);
    ASSERT_NE(pLast, nullptr);
    EXPECT_EQ(pLast->GetProductQuantity("A"), 9);
    EXPECT_EQ(nToTake, 6);
    EXPECT_EQ(nLeft, 3);
    EXPECT_EQ(pPallet->GetWorkList().size(), 1u);
    CElementList complete;
    int nContainers = 0;
    pPallet->TakeCompleteContainers(complete, "A", 5, nContainers, nPieces);
    EXPECT_EQ(nContainers, 1);
    EXPECT_EQ(nPieces, 12);
    EXPECT_TRUE(pPallet->GetWorkList().empty());
    for (CElementList* pList : {&out, &complete})
        for (CGLElement* p : *pList)
            m_doc.RemoveElement(p, 1);
    m_doc.RemoveElement(pLast, 1);

    // The first carton comes with its holder cleared; UnloadAll adds each carton back once.
    CGLPalletOfBara* pCartons = Pallet();
    pCartons->AddBox(Carton("B", 2));
    pCartons->AddBox(Carton("A", 3));
    EXPECT_EQ(pCartons->UnloadAll(), 0);
    EXPECT_EQ(Codes(pCartons->GetWorkList2()), (std::vector<std::string>{"A", "B"}));
    CGLElement* pFirst = pCartons->TakeFirstCarton();
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetParentDevice(), nullptr);
    m_doc.RemoveElement(pFirst, 1);
    EXPECT_EQ(pCartons->GetWorkCount(), 2);
    CGLElement* pOne = pCartons->PopLastWork();
    ASSERT_NE(pOne, nullptr);
    EXPECT_EQ(dynamic_cast<CGLBoxOfCarton*>(pOne)->GetQuantity(), 1);
    EXPECT_EQ(pCartons->GetWorkCount(), 1);
}

// Taking by destination matches the load's sort key (its destination bar code) exactly: a load
// whose group text holds the key is not taken, nor is one with another destination.
TEST_F(PalletOfBaraTest, TakingByDestinationMatchesTheSortKey)
{
    CGLPalletOfBara* pPallet = Pallet(3.0f, 3.0f, 1.0f);
    struct SCase
    {
        const char* pszDestination;
        const char* pszSortKey;
        const char* pszGroup;
        bool bTaken;
    };
    const SCase aCases[] = {
        {"D1", "K", "", true}, {"D1", "", "K", false}, {"D2", "K", "", false},
        {"D1", "", "", false}, {"D1", "K", "X", true},
    };
    std::vector<CGLElement*> loads;
    for (const SCase& c : aCases)
    {
        auto* b = Load<CGLBox>("BOX_", 0.3f, 0.3f, 0.2f);
        b->SetDestination(c.pszDestination);
        b->SetDestBarCode(c.pszSortKey);
        b->SetLoadText2(c.pszGroup);
        ASSERT_EQ(pPallet->AddBox(b), 1);
        loads.push_back(b);
    }
    CElementList out;
    pPallet->TakeChildrenByDestination("D1", "K", out);
    for (std::size_t i = 0; i < loads.size(); ++i)
        EXPECT_EQ(std::find(out.begin(), out.end(), loads[i]) != out.end(), aCases[i].bTaken) << i;
    EXPECT_EQ(pPallet->GetWorkList().size(), 3u);
    for (CGLElement* p : out)
    {
        p->SetParentLink(nullptr);
        m_doc.RemoveElement(p, 1);
    }
}

// A pallet that counts volume (MaxCount -1, its volume 1.0) takes the goods of a carrier of loose
// goods on it into account: each carton counts its size times its pieces, and 200 fill it.
// What a carrier holds counts against the capacity of the pallet carrying it: a carton by the
// master's volume of its pieces, in the alternate mode by its own size times its pieces; a box on
// the deck by nothing, as on a pallet.
TEST_F(PalletOfBaraTest, ItsGoodsCountAgainstTheVolumeOfThePalletCarryingIt)
{
    // The master knows A: a loose piece of 0.001 m3.
    auto pMaster = std::make_unique<CProductMasterDB>();
    auto* pProduct = new CProductMaster;
    pProduct->SetUnitVolume(0, 0.001f);
    pMaster->m_Products.SetAt("A", pProduct);
    m_doc.GetRecord().m_pProductMasterDB = std::move(pMaster);
    struct
    {
        int nQuantity;
        int nAlternateMode;
        bool bBox;
        double dVolume;
        bool bFull; // on a pallet of capacity 1 m3
    } const aCases[] = {
        {200, 0, false, 0.2, false}, // 200 pieces of 0.001 m3, not 200 times that
        {1200, 0, false, 1.2, true},
        {200, 1, false, 1.6, true}, // its own 0.2 x 0.2 x 0.2 times 200
        {100, 1, false, 0.8, false},
        {200, 0, true, 0.2, false}, // the box adds nothing
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.nQuantity) + " mode " + std::to_string(c.nAlternateMode) +
                     (c.bBox ? " with a box" : ""));
        m_doc.SetAlternateMode(c.nAlternateMode);
        CGLPallet* pOuter = AddTo<CGLPallet>(m_doc, "PALLET_");
        pOuter->SetMaxCount(-1);
        pOuter->SetCapacity(1.0);
        CGLPalletOfBara* pCarrier = Pallet(1.2f, 1.0f, 1.0f);
        ASSERT_EQ(pCarrier->AddBox(Carton("A", c.nQuantity)), 1);
        if (c.bBox)
        {
            ASSERT_EQ(pCarrier->AddBox(Load<CGLBox>("BOX_", 0.5f, 0.5f, 0.5f)), 1);
        }
        CGLElement* pAsElement = pCarrier;
        EXPECT_NEAR(pAsElement->GetContentVolume(), c.dVolume, 1e-3);
        ASSERT_EQ(pOuter->AddBox(pCarrier), 1);
        EXPECT_EQ(pOuter->IsFull() != 0, c.bFull);
    }
}

TEST_F(PalletOfBaraTest, RecordRoundTripAndRefusals)
{
    CGLPalletOfBara* pPallet = Pallet(1.2f, 1.0f, 1.0f);
    pPallet->SetKenpinKubun("K");
    pPallet->SetKubun(3, "k3");
    pPallet->SetAttributeText(1, "t1");
    pPallet->AddText("T");
    pPallet->SetDeckStyle(2);
    pPallet->SetShowContents(1);
    pPallet->SetReleaseMark(3);
    pPallet->AddBox(Load<CGLBox>("BOX_", 0.5f, 0.4f, 0.3f));
    CArchive out;
    out.WriteObject(pPallet);
    std::unique_ptr<CGLPalletOfBara> pCopy(RoundTrip<CGLPalletOfBara>(pPallet));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetKenpinKubun(), "K");
    EXPECT_EQ(pCopy->GetKubun(3), "k3");
    EXPECT_EQ(pCopy->GetAttributeText(1), "t1");
    EXPECT_TRUE(pCopy->HasText("T"));
    EXPECT_EQ(pCopy->GetDeckStyle(), 2);
    EXPECT_EQ(pCopy->GetReleaseMark(), 3);
    EXPECT_NEAR(pCopy->GetLoadedHeight(), pPallet->GetLoadedHeight(), 1e-6);
    CArchive out2;
    out2.WriteObject(pCopy.get());
    EXPECT_EQ(out2.GetBuffer(), out.GetBuffer());

    const std::vector<std::function<void(CArchive&)>> cases = {
        [](CArchive& ar) { ar << std::int32_t(27); },                 // newer than this program
        [](CArchive& ar) { ar << std::int32_t(26) << 0.5f << 0.5f; }, // cut short
    };
    for (const auto& fields : cases)
    {
        CBaraRecordWriter writer;
        writer.m_fields = fields;
        CArchive bad;
        bad.WriteObject(&writer);
        CArchive in(bad.GetBuffer());
        EXPECT_THROW(in.ReadObject(RUNTIME_CLASS(CGLPalletOfBara)), CArchiveException);
        for (CObject* p : in.GetLoadedObjects())
            delete p;
    }
}

// A model saved in the middle of a run reopens with the carrier as the run left it: closed, its
// cartons in product order with their pieces and the codes of the last one, and its deck laid out
// so far: the next box starts the second row where the saved carrier would have put it.
TEST_F(PalletOfBaraTest, AModelSavedMidRunReopensWithTheCarrierAsItWas)
{
    CGLPalletOfBara* pPallet = Pallet(1.2f, 1.0f, 0.7f);
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(pPallet->AddBox(Load<CGLBox>("BOX_", 0.5f, 0.4f, 0.3f)), 1);
    for (const auto& [pszProduct, nPieces] : {std::pair{"B", 4}, std::pair{"A", 3}})
    {
        CGLBoxOfCarton* pCarton = Carton(pszProduct, nPieces);
        pCarton->SetLocationCode(std::string("LOC-") + pszProduct);
        pCarton->SetSourceNumber(nPieces);
        ASSERT_EQ(pPallet->AddBox(pCarton), 1);
    }
    pPallet->SetClosed(true);
    const float fFirstRowY = pPallet->GetWorkList().front()->GetPositionY();

    CQoremuDoc reopened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(m_doc, reopened, strError)) << strError;
    auto* pRead = dynamic_cast<CGLPalletOfBara*>(reopened.FindElement(pPallet->GetName()));
    ASSERT_NE(pRead, nullptr);
    EXPECT_TRUE(pRead->IsClosed());
    EXPECT_EQ(pRead->IsComplete(), 1);
    EXPECT_EQ(Codes(pRead->GetWorkList2()), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(pRead->GetProductQuantity("A"), 3);
    EXPECT_EQ(pRead->GetProductQuantity("B"), 4);
    EXPECT_EQ(pRead->GetLocationCode(), "LOC-A");
    EXPECT_EQ(pRead->GetSourceNumber(), 3);
    EXPECT_EQ(pRead->GetDisplayNumber(), 3);
    ASSERT_EQ(pRead->GetWorkList().size(), 2u);
    auto* pThird = AddTo<CGLBox>(reopened, "BOX_");
    pThird->SetSize(0.5f, 0.4f, 0.3f);
    ASSERT_EQ(pRead->AddBox(pThird), 1);
    EXPECT_NEAR(pThird->GetPositionY() - fFirstRowY, 0.42f, 1e-5);
    EXPECT_NEAR(pThird->GetPositionX(), 0.04f + 0.25f - 0.6f, 1e-5);
    reopened.CloseDocument();
}

// A model saved and opened again shows the number of its goods whatever its auto colour; a
// record of the old form gives its texts to the load's sort key and group as the carton's old
// record does.
TEST_F(PalletOfBaraTest, AReopenedModelShowsTheNumberOfItsGoodsAndOldTextsFindTheirPlace)
{
    CGLPalletOfBara* pPallet = Pallet(1.0f, 1.0f, 0.6f);
    pPallet->SetAutoColor(0);
    pPallet->AddBox(Carton("ABC", -1));
    const std::string strName = pPallet->GetName();
    CArchive saved;
    m_doc.WriteModel(saved);
    CQoremuDoc reopened;
    CArchive file(saved.GetBuffer());
    ASSERT_TRUE(reopened.ReadModel(file));
    auto* pRead = dynamic_cast<CGLPalletOfBara*>(reopened.FindElement(strName));
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetDisplayNumber(), (65 + 66 + 67) % 125 + 125);

    CBaraRecordWriter writer;
    writer.m_fields = [](CArchive& ar)
    {
        ar << std::int32_t(20) << std::int32_t(1);
        for (float f : {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f})
            ar << f;
        ar << std::int32_t(4) << std::string("LOC") << std::string("H");
        ar.WriteObjectList(std::vector<CObject*>());
        ar << std::string("BATCH") << std::string("K") << std::string("SORT") << std::int32_t(0)
           << std::string("k1") << std::string("k3");
        ar.WriteObjectList(std::vector<CObject*>());
        ar << std::int32_t(0) << std::string("REC") << std::int32_t(1) << std::int32_t(0);
        for (const char* psz : {"a0", "a1", "a2"})
            ar << std::string(psz);
        ar << std::int32_t(2) << std::string("GRP") << 0.5f << std::int32_t(6) << std::int32_t(1);
    };
    CArchive out;
    out.WriteObject(&writer);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CGLPalletOfBara> pOld(
        static_cast<CGLPalletOfBara*>(in.ReadObject(RUNTIME_CLASS(CGLPalletOfBara))));
    ASSERT_NE(pOld, nullptr);
    EXPECT_EQ(pOld->GetDestBarCode(), "SORT");
    EXPECT_EQ(pOld->GetLoadText2(), "GRP");
    EXPECT_EQ(pOld->GetBatchID(), "BATCH");
    EXPECT_EQ(pOld->GetRecordID(), "REC");
    EXPECT_EQ(pOld->GetMaxCount(), 6);
    EXPECT_EQ(pOld->GetDeckStyle(), 2);
    EXPECT_EQ(pOld->GetShowContents(), 1);
    EXPECT_EQ(pOld->GetLimit(), 1);
}

// A record of version 16 still holds the deck flag, the form word and Color2 as integers after
// the source number: a deck flag that is set gives deck style 1, form 3 becomes form 1 and any
// other form 0, and the fields after them are read in their places.
TEST(CGLPalletOfBara, AVersionSixteenRecordGivesItsDeckFormAndColourAndKeepsTheRestInPlace)
{
    for (const auto& [nForm, nShown] : {std::pair{3, 1}, std::pair{2, 0}})
    {
        SCOPED_TRACE(nForm);
        CBaraRecordWriter writer;
        writer.m_nForm = nForm;
        writer.m_fields = [](CArchive& ar)
        {
            ar << std::int32_t(16) << std::int32_t(0);
            for (float f : {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f})
                ar << f;
            ar << std::int32_t(4) << std::int32_t(7) << std::int32_t(99) << std::int32_t(1)
               << std::int32_t(0) << std::int32_t(1) << std::string("LOC") << std::string("H");
            ar.WriteObjectList(std::vector<CObject*>());
            ar << std::string("BATCH") << std::string("K") << std::string("SORT") << std::int32_t(0)
               << std::string("k1") << std::string("k3");
            ar.WriteObjectList(std::vector<CObject*>());
            ar << std::int32_t(3) << std::string("REC") << std::int32_t(1) << std::int32_t(1);
            for (const char* psz : {"a0", "a1", "a2"})
                ar << std::string(psz);
        };
        CArchive out;
        out.WriteObject(&writer);
        CArchive in(out.GetBuffer());
        std::unique_ptr<CGLPalletOfBara> p(
            static_cast<CGLPalletOfBara*>(in.ReadObject(RUNTIME_CLASS(CGLPalletOfBara))));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetDeckStyle(), 1);
        EXPECT_EQ(p->GetForm(), nShown);
        EXPECT_EQ(std::make_tuple(p->GetColor2R(), p->GetColor2G(), p->GetColor2B()),
                  std::make_tuple(1.0f, 0.0f, 1.0f));
        EXPECT_EQ(p->GetSourceNumber(), 4);
        EXPECT_EQ(p->GetLocationCode(), "LOC");
        EXPECT_EQ(p->GetHandlingCode(), "H");
        EXPECT_EQ(p->GetBatchID(), "BATCH");
        EXPECT_EQ(p->GetKenpinKubun(), "K");
        EXPECT_EQ(p->GetDestBarCode(), "SORT");
        EXPECT_EQ(p->GetKubun(1), "k1");
        EXPECT_EQ(p->GetKubun(3), "k3");
        EXPECT_EQ(p->GetOrderIndex(), 3);
        EXPECT_EQ(p->GetRecordID(), "REC");
        EXPECT_EQ(p->IsLoadMark1(), 1);
        EXPECT_EQ(p->IsLoadMark2(), 1);
        EXPECT_EQ(p->GetAttributeText(2), "a2");
        EXPECT_EQ(p->GetLimit(), 0);
        EXPECT_EQ(p->GetShowContents(), 0);
    }
}

TEST(CGLPalletOfBara, VersionTwoRecordKeepsLimitAndCursors)
{
    CBaraRecordWriter writer;
    writer.m_fields = [](CArchive& ar)
    {
        ar << std::int32_t(2) << std::int32_t(1);
        for (float f : {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f})
            ar << f;
    };
    CArchive out;
    out.WriteObject(&writer);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CGLPalletOfBara> p(
        static_cast<CGLPalletOfBara*>(in.ReadObject(RUNTIME_CLASS(CGLPalletOfBara))));
    EXPECT_EQ(p->GetLimit(), 1);
    EXPECT_NEAR(p->GetLoadedHeight(), 0.07f + 0.2f + 0.8f, 1e-6);
    EXPECT_FLOAT_EQ(p->GetFreeRoom(nullptr, nullptr), 0.5f);
}

TEST_F(PalletOfBaraTest, PalletContainerQueriesAnswerAsTheCarriers)
{
    // The same four containers (12 complete, 5, 3, 1 in use) on a pallet and on a carrier.
    auto* pPallet = AddTo<CGLPallet>(m_doc, "PALLET_");
    pPallet->SetSize(3.0f, 3.0f, 1.0f);
    CGLPalletOfBara* pCarrier = Pallet(3.0f, 3.0f, 1.0f);
    for (CGLElement* pHolder :
         {static_cast<CGLElement*>(pPallet), static_cast<CGLElement*>(pCarrier)})
        for (int n : {12, 5, 3, 1})
        {
            auto* o = Load<CGLOricon>("ORICON_", 0.5f, 0.4f, 0.3f);
            o->AddBox(Carton("A", n));
            o->SetInUseMark(n == 1);
            ASSERT_EQ(pHolder->AddBox(o), 1);
        }
    const auto answers = [](auto* p)
    {
        int nSmall = 0, nLast = 0, nTotal = 0;
        std::vector<int> v = {p->SumProductInContainers("A"),
                              p->CountContainersWithProduct("A"),
                              p->FindSmallestContainerWithProduct("A", nSmall),
                              nSmall,
                              p->FindLastCompleteContainer("A", nLast),
                              nLast};
        auto* c = dynamic_cast<CGLBoxOfCarton*>(p->PickFromContainerAt(1, "A", 2));
        v.push_back(c != nullptr ? c->GetQuantity() : -1); // the carton is passed back
        c = dynamic_cast<CGLBoxOfCarton*>(p->FindContainersWithProduct("A", "", 99, nTotal));
        v.push_back(c != nullptr ? c->GetQuantity() : -1); // short: what there was, with the total
        v.push_back(nTotal);
        return v;
    };
    const std::vector<int> expected = {21, 4, 2, 3, 0, 12, 2, 19, 19};
    EXPECT_EQ(answers(pPallet), expected);
    EXPECT_EQ(answers(pCarrier), expected);
    EXPECT_EQ(pPallet->CountCompleteContainersWithProduct("A"), 0);
}

TEST_F(PalletOfBaraTest, PalletTakesCompleteContainersAndMergesItsCartons)
{
    auto* pPallet = AddTo<CGLPallet>(m_doc, "PALLET_");
    pPallet->SetSize(3.0f, 3.0f, 1.0f);
    for (int n : {12, 5, 12})
    {
        auto* o = Load<CGLOricon>("ORICON_", 0.5f, 0.4f, 0.3f);
        o->AddBox(Carton("A", n));
        pPallet->AddBox(o);
    }
    CElementList out;
    int nContainers = 0, nPieces = 0;
    pPallet->TakeCompleteContainers(out, "A", 5, nContainers, nPieces);
    EXPECT_EQ(nContainers, 2);
    EXPECT_EQ(nPieces, 24);
    EXPECT_EQ(pPallet->CountRealChildren(), 1);
    for (CGLElement* p : out)
        m_doc.RemoveElement(p, 1);

    // Cartons of 3 and 4 pieces of one product are re-packed from 7 (4 pieces per BARA unit).
    auto* pCartons = AddTo<CGLPallet>(m_doc, "PALLET_");
    for (const auto& [pszProduct, n] : {std::pair{"B", 3}, std::pair{"B", 4}, std::pair{"C", 2}})
    {
        CGLBoxOfCarton* c = Carton(pszProduct, n);
        c->SetBaraPieces(4);
        pCartons->AddBox(c);
    }
    pCartons->MergeIdenticalCartons("bara");
    std::vector<std::string> got;
    for (CGLElement* p : pCartons->GetWorkList())
        if (auto* c = dynamic_cast<CGLBoxOfCarton*>(p))
        {
            got.push_back(c->GetProductCode() + std::to_string(c->GetQuantity()));
            EXPECT_EQ(c->GetParentDevice(), pCartons);
        }
    EXPECT_EQ(got, (std::vector<std::string>{"B4", "B3", "C2"}));
}

TEST_F(PalletOfBaraTest, ContextMenuIsThePalletsPopup)
{
    std::unique_ptr<CMemoryMenu> pMenu = LoadElementMenu(461);
    ASSERT_NE(pMenu, nullptr);
    ASSERT_NE(pMenu->GetSubMenu(2), nullptr);
    const std::string strFirst = pMenu->GetSubMenu(2)->GetItemText(0);
    CScopedMenuRecorder recorder;
    Pallet()->ShowContextMenu();
    ASSERT_EQ(recorder.GetTracked().size(), 1u);
    EXPECT_EQ(recorder.GetTracked()[0].m_pMenu->GetItemText(0), strFirst);
}

namespace
{
// A holder that shows its own menu for the loads it holds.
class CMenuShowingHolder : public CGLElement
{
public:
    int ContainsLoad(CGLElement* /*pLoad*/) override { return 1; }
};
} // namespace

// A carrier, a folding container and a plain pallet on a holder that shows the menu for its
// loads leave the menu to it; on any other holder they show their own.
TEST_F(PalletOfBaraTest, AHolderThatShowsTheMenuForItsLoadsAnswersFirst)
{
    CMenuShowingHolder showing;
    CGLElement plain;
    std::vector<CGLElement*> loads = {Pallet(), Load<CGLOricon>("ORICON_", 0.6f, 0.4f, 0.3f),
                                      Load<CGLPallet>("PALLET_", 1.0f, 1.0f, 0.1f)};
    for (CGLElement* pLoad : loads)
    {
        SCOPED_TRACE(pLoad->GetName());
        CScopedMenuRecorder recorder;
        pLoad->SetParentLink(&showing);
        pLoad->ShowContextMenu();
        EXPECT_TRUE(recorder.GetTracked().empty());
        pLoad->SetParentLink(&plain);
        pLoad->ShowContextMenu();
        EXPECT_EQ(recorder.GetTracked().size(), 1u);
        pLoad->SetParentLink(nullptr);
    }
}

// Every load on the deck is asked for its pieces, a plain pallet too (as a stored record may
// bring one): its cartons count towards MaxCount, and count and give their pieces before the
// store does.
TEST_F(PalletOfBaraTest, EveryLoadOfBothListsCountsAndGivesPieces)
{
    CGLPalletOfBara* pCarrier = Pallet(2.0f, 2.0f, 1.0f);
    auto* pPlain = Load<CGLPallet>("PALLET_", 0.8f, 0.8f, 0.1f);
    CGLBoxOfCarton* pOnPlain = Carton("P", 5);
    ASSERT_EQ(pPlain->AddBox(pOnPlain), 1);
    // The deck takes no plain pallet itself; one comes with a stored record.
    pPlain->SetParentLink(pCarrier);
    pCarrier->m_WorkList.push_back(pPlain);
    CGLBoxOfCarton* pStored = Carton("P", 7);
    ASSERT_EQ(pCarrier->AddBox(pStored), 1);
    ASSERT_EQ(pCarrier->GetWorkList(), (CElementList{pPlain}));
    ASSERT_EQ(pCarrier->GetWorkList2(), (CElementList{pStored}));

    CGLElement* pAsElement = pCarrier;
    pCarrier->SetMaxCount(12);
    EXPECT_EQ(pAsElement->IsFull(), 1);
    EXPECT_EQ(pAsElement->IsComplete(), 1);
    pCarrier->SetMaxCount(13);
    EXPECT_EQ(pAsElement->IsFull(), 0);
    pCarrier->SetMaxCount(0);
    EXPECT_EQ(pAsElement->CountItems("P", ""), 12);
    EXPECT_EQ(pCarrier->TakeProductQuantity("P", "", 10), 10);
    EXPECT_TRUE(pPlain->GetWorkList().empty()) << "the emptied carton left the plain pallet";
    EXPECT_EQ(pStored->GetQuantity(), 2);
    EXPECT_EQ(pAsElement->CountItems("P", ""), 2);
}

// Route texts come from every load of the deck, then of the store, each once: a carton without
// a route of its own gives its holder's; a box on the deck gives its own. A plain pallet carrying
// the carrier gathers the same through it.
TEST_F(PalletOfBaraTest, RoutesComeFromEveryLoadOfBothLists)
{
    CGLPalletOfBara* pCarrier = Pallet(1.2f, 1.0f, 1.0f);
    pCarrier->SetRoute("CARRIER");
    auto* pBox = Load<CGLBox>("BOX_", 0.3f, 0.3f, 0.3f);
    pBox->SetRoute("BOX");
    ASSERT_EQ(pCarrier->AddBox(pBox), 1);
    CGLBoxOfCarton* pOwn = Carton("A", 3);
    pOwn->SetRoute("OWN");
    ASSERT_EQ(pCarrier->AddBox(pOwn), 1);
    ASSERT_EQ(pCarrier->AddBox(Carton("B", 2)), 1); // no route: the carrier's
    CGLBoxOfCarton* pSame = Carton("C", 1);
    pSame->SetRoute("BOX");
    ASSERT_EQ(pCarrier->AddBox(pSame), 1); // listed once
    ASSERT_EQ(pCarrier->GetWorkList(), (CElementList{pBox}));

    std::vector<std::string> routes;
    pCarrier->CollectRoutes(routes);
    EXPECT_EQ(routes, (std::vector<std::string>{"BOX", "OWN", "CARRIER"}));

    auto* pPlain = Load<CGLPallet>("PALLET_", 1.5f, 1.5f, 1.5f);
    pPlain->SetRoute("PLAIN");
    ASSERT_EQ(pPlain->AddBox(pCarrier), 1);
    ASSERT_EQ(pPlain->AddBox(Carton("D", 1)), 1); // no route: the plain pallet's
    routes.clear();
    CGLElement* pAsElement = pPlain;
    pAsElement->CollectTexts(routes);
    EXPECT_EQ(routes, (std::vector<std::string>{"BOX", "OWN", "CARRIER", "PLAIN"}));
}

// A carton is handed out when the code is its first 32 characters or its whole code; a longer
// code sharing only the first 32 characters is not on the pallet. The missing product is
// reported in the pallet's own words, except in the document's alternate mode.
TEST_F(PalletOfBaraTest, TakingACartonMatchesTheCartonsFirst32Characters)
{
    const std::string strHead(32, 'A');
    const std::string strCode = strHead + "XXXXXXXX";
    struct
    {
        std::string strAsk;
        bool bFound;
    } const aCases[] = {
        {strCode, true}, {strHead, true}, {strHead + "YYYYYYYY", false}, {"AAAA", false}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.strAsk);
        CScopedMessageRecorder recorder;
        CGLPalletOfBara* pPallet = Pallet();
        pPallet->AddBox(Carton(strCode, 20));
        int nTaken = 0;
        CGLElement* pNew = pPallet->TakeCartonOfProduct(c.strAsk, "bara", 3, nTaken);
        EXPECT_EQ(pNew != nullptr, c.bFound);
        EXPECT_EQ(nTaken, c.bFound ? 3 : 0);
        ASSERT_EQ(recorder.GetCount(), c.bFound ? 0u : 1u);
        if (!c.bFound)
        {
            EXPECT_TRUE(recorder.Contains("DEBUG:指定された商品(" + c.strAsk + ")はこのパレット(" +
                                          pPallet->GetName() + ")には乗っていません"));
        }
    }
    CScopedMessageRecorder recorder;
    m_doc.SetAlternateMode(1);
    int nTaken = 0;
    EXPECT_EQ(Pallet()->TakeCartonOfProduct("Z", "bara", 1, nTaken), nullptr);
    EXPECT_EQ(recorder.GetCount(), 0u);
}

TEST_F(PalletOfBaraTest, ItsMapTextListsEachProductTheMasterKnowsWithItsPieces)
{
    auto* pMaster = dynamic_cast<CProductMasterDB*>(m_doc.GetRecord().m_pProductMasterDB.get());
    ASSERT_NE(pMaster, nullptr);
    for (const auto& [pszCode, pszCategory] : {std::pair{"A", "food"}, std::pair{"B", "drink"}})
    {
        auto* pProduct = new CProductMaster;
        pProduct->SetCategory(pszCategory);
        pMaster->m_Products.SetAt(pszCode, pProduct);
    }
    CGLPalletOfBara* pBara = Pallet();
    pBara->AddBox(Carton("B", 3));
    pBara->AddBox(Carton("A", 7, "X"));
    pBara->AddBox(Carton("Z", 5)); // the master does not know it
    auto* pOricon = Load<CGLOricon>("ORICON_", 0.4f, 0.3f, 0.2f);
    pOricon->AddBox(Carton("A", 2, "Y"));
    ASSERT_EQ(pBara->AddBox(pOricon), 1);
    EXPECT_EQ(pBara->GetMapText(), "A:;9:;B:;3:;");
    // A pallet passes the question on to what stands on it.
    auto* pPallet = AddTo<CGLPallet>(m_doc, "PALLET_");
    ASSERT_EQ(pPallet->AddBox(pBara), 1);
    EXPECT_EQ(pPallet->GetMapText(), "A:;9:;B:;3:;");
    // Kind 0 keys the product with its extension; the texts are the master's, each once.
    CTextCountMap keys, texts;
    pPallet->FillDataMaps(keys, texts, 0);
    std::vector<std::string> aKeys, aTexts;
    for (const auto& [str, n] : keys)
        aKeys.push_back(str);
    for (const auto& [str, n] : texts)
        aTexts.push_back(str);
    EXPECT_EQ(aKeys, (std::vector<std::string>{"A:X", "A:Y", "B:"}));
    EXPECT_EQ(aTexts, (std::vector<std::string>{"drink", "food"}));
}

// Without inners per outer a pack is the source carton's own OUTER or INNER piece count; an
// unlimited source gives what is asked and stays; a product not held is reported only outside
// the alternate mode and when one is named.
TEST_F(PalletOfBaraTest, APackWithoutInnersPerOuterIsTheCartonsOwnUnitCount)
{
    struct Row
    {
        const char* pszCase;
        int nQuantity, nInnersPerOuter;
        const char* pszUnit;
        int nAsk, nTaken, nLeft;
    } const rows[] = {
        {"outer of the carton's 12", 20, 0, "outer", 30, 12, 8},
        {"inner of the carton's 6", 20, 0, "inner", 30, 6, 14},
        {"unlimited, bara", -1, 2, "bara", 9, 9, -1},
        {"unlimited, outer", -1, 2, "outer", 30, 12, -1},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.pszCase);
        CGLPalletOfBara* pPallet = Pallet();
        CGLBoxOfCarton* pSource = Carton("A", r.nQuantity);
        pSource->SetInnersPerOuter(r.nInnersPerOuter);
        pSource->SetBarCode("SRC");
        ASSERT_EQ(pPallet->AddBox(pSource), 1);
        int nTaken = 0;
        auto* pNew = dynamic_cast<CGLBoxOfCarton*>(
            pPallet->TakeCartonOfProduct("A", r.pszUnit, r.nAsk, nTaken));
        ASSERT_NE(pNew, nullptr);
        EXPECT_EQ(nTaken, r.nTaken);
        EXPECT_EQ(pNew->GetQuantity(), r.nTaken);
        EXPECT_EQ(pNew->GetBarCode(), "SRC");
        EXPECT_EQ(pSource->GetQuantity(), r.nLeft);
        EXPECT_TRUE(m_doc.IsInElementList(pSource));
    }

    CScopedMessageRecorder recorder;
    int nTaken = 0;
    CGLPalletOfBara* pEmpty = Pallet();
    EXPECT_EQ(pEmpty->TakeCartonOfProduct("", "bara", 1, nTaken), nullptr);
    m_doc.SetAlternateMode(1);
    EXPECT_EQ(pEmpty->TakeCartonOfProduct("Z", "bara", 1, nTaken), nullptr);
    m_doc.SetAlternateMode(0);
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// Pieces handed out by unit index 0, 1 or 2 come as a BARA, INNER or OUTER carton; a closed
// carrier is open again afterwards (so no longer complete), and its number shows what is left of
// its first product. Splitting pieces off through the product master reopens it too.
TEST_F(PalletOfBaraTest, HandingPiecesOutByUnitReopensAClosedCarrier)
{
    struct Row
    {
        int nUnit;
        const char* pszPackUnit;
        int nTaken, nLeft; // nLeft -1: the source carton is gone
    } const rows[] = {{0, "BARA", 20, -1}, {1, "INNER", 6, 14}, {2, "OUTER", 12, 8}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.pszPackUnit);
        CGLPalletOfBara* pPallet = Pallet();
        CGLBoxOfCarton* pSource = Carton("A", 20);
        ASSERT_EQ(pPallet->AddBox(pSource), 1);
        pPallet->SetClosed(true);
        ASSERT_EQ(pPallet->IsComplete(), 1);
        int nTaken = 0;
        auto* pNew =
            dynamic_cast<CGLBoxOfCarton*>(pPallet->TakeCartonOfUnit("A", r.nUnit, 30, nTaken));
        ASSERT_NE(pNew, nullptr);
        EXPECT_EQ(nTaken, r.nTaken);
        EXPECT_EQ(pNew->GetQuantity(), r.nTaken);
        EXPECT_EQ(pNew->GetPackUnit(), r.pszPackUnit);
        EXPECT_FALSE(pPallet->IsClosed());
        EXPECT_EQ(pPallet->IsComplete(), 0);
        if (r.nLeft < 0)
        {
            EXPECT_TRUE(pPallet->GetWorkList2().empty());
            EXPECT_FALSE(m_doc.IsInElementList(pSource));
        }
        else
        {
            EXPECT_EQ(pSource->GetQuantity(), r.nLeft);
            EXPECT_EQ(pPallet->GetDisplayNumber(), r.nLeft);
        }
    }

    auto* pMaster = dynamic_cast<CProductMasterDB*>(m_doc.GetRecord().m_pProductMasterDB.get());
    ASSERT_NE(pMaster, nullptr);
    pMaster->m_Products.SetAt("A", new CProductMaster);
    CGLPalletOfBara* pPallet = Pallet();
    CGLBoxOfCarton* pSource = Carton("A", 20);
    ASSERT_EQ(pPallet->AddBox(pSource), 1);
    pPallet->SetClosed(true);
    int nTaken = 0;
    auto* pSplit = dynamic_cast<CGLBoxOfCarton*>(pPallet->SplitOffCarton("A", "", 0, 5, nTaken));
    ASSERT_NE(pSplit, nullptr);
    EXPECT_EQ(nTaken, 5);
    EXPECT_EQ(pSource->GetQuantity(), 15);
    EXPECT_FALSE(pPallet->IsClosed());
    EXPECT_EQ(pPallet->IsComplete(), 0);
}

// The available count of a product is that of the first carton of the store whose code, or
// whose first 32 characters, are the product; the BARA size comes from the first matching
// carton of either list.
TEST_F(PalletOfBaraTest, AvailableQuantityAndBaraSizeOfAProduct)
{
    const std::string s40 = std::string(32, 'P') + "AAAAAAAA";
    CGLPalletOfBara* pPallet = Pallet();
    ASSERT_EQ(pPallet->AddBox(Carton(s40, 7)), 1);
    ASSERT_EQ(pPallet->AddBox(Carton("U", -1)), 1);
    struct Row
    {
        std::string strProduct;
        int nRequested, nCount;
        bool bFound;
    } const rows[] = {
        {s40, 5, 5, true},   {s40, 9, 7, true},  {std::string(32, 'P'), 9, 7, true},
        {"U", 50, 50, true}, {"Q", 5, 0, false},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.strProduct + " " + std::to_string(r.nRequested));
        int nCount = -5;
        EXPECT_EQ(pPallet->GetAvailableQuantity(r.strProduct, r.nRequested, nCount), r.bFound);
        EXPECT_EQ(nCount, r.nCount);
    }
    float l = 0, w = 0, h = 0;
    EXPECT_EQ(pPallet->GetProductBaraSize("U", l, w, h), 1);
    EXPECT_EQ((std::vector<float>{l, w, h}), (std::vector<float>{0.1f, 0.1f, 0.1f}));
    EXPECT_EQ(pPallet->GetProductBaraSize("Q", l, w, h), 0);
}
