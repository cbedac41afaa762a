#include "data/DataRecords.h"
#include "data/JobRecords.h"
#include "data/PickingRecords.h"
#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLKarioki.h"
#include "document/QoremuDoc.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "geometry/ObstacleMap.h"
#include "tests/support/OpenedModel.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A folding container holding pieces of a product whose full unit is nRequired pieces;
// complete when it holds them all.
CGLOricon* MakeContainer(CQoremuDoc& doc, int nPieces, int nRequired,
                         const std::string& strProduct = "P1")
{
    auto* pContainer = dynamic_cast<CGLOricon*>(doc.CreateOricon());
    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(doc.CreateBoxOfCarton());
    pCarton->SetProductCode(strProduct);
    pCarton->SetQuantity(nPieces);
    pCarton->SetInnersPerOuter(1);
    pCarton->SetInnerPieces(nRequired);
    pContainer->AddBox(pCarton);
    return pContainer;
}

// A station with folding containers of product P1 and the pallets that carry them.
class KariokiCasesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string strName;
        const int nId = m_doc.NewElementName("KARIOKI_", strName);
        m_pStation = new CGLKarioki(0.0f, 0.0f, 0.0f, strName, nId, &m_doc);
        m_pStation->SetWorkArea("WA");
        m_doc.AddElement(m_pStation, true);
    }

    CGLOricon* Container(int nPieces, int nRequired, const std::string& strProduct = "P1")
    {
        return MakeContainer(m_doc, nPieces, nRequired, strProduct);
    }
    CGLOricon* OnStation(int nPieces, int nRequired, const std::string& strProduct = "P1")
    {
        CGLOricon* p = Container(nPieces, nRequired, strProduct);
        EXPECT_EQ(m_pStation->AddBox(p), 1);
        return p;
    }
    CGLPallet* PalletOnStation(const std::vector<int>& pieces, int nRequired)
    {
        auto* pPallet = dynamic_cast<CGLPallet*>(m_doc.CreatePallet());
        pPallet->SetBarCode("PAL" + std::to_string(++m_nPallets));
        for (int n : pieces)
            EXPECT_EQ(pPallet->AddBox(Container(n, nRequired)), 1);
        EXPECT_EQ(m_pStation->AddBox(pPallet), 1);
        return pPallet;
    }
    bool OnStationNow(CGLElement* p)
    {
        const CElementList& list = m_pStation->GetWorkList();
        return std::find(list.begin(), list.end(), p) != list.end();
    }
    static int Pieces(CGLElement* p)
    {
        return static_cast<CGLOricon*>(p)->GetProductQuantity("P1");
    }

    CQoremuDoc m_doc;
    CGLKarioki* m_pStation = nullptr;
    int m_nPallets = 0;
};
} // namespace

TEST_F(KariokiCasesTest, AnEmptyStationOrAnUnknownKindTakesNothing)
{
    for (const char* pszKind : {"FULL_CASE_ONLY", "HASUU_CASE", "BARA_INTO_CASE", "OTHER"})
        for (int nSource : {0, 1})
        {
            CElementList list;
            int nContainers = -1, nPieces = -1;
            CPickingReturnInfo record;
            m_pStation->PickProducts(list, nullptr, pszKind, nSource, "", "P1", 2, 5, &nContainers,
                                     &nPieces, &record);
            EXPECT_TRUE(list.empty()) << pszKind;
            EXPECT_EQ(nContainers, 0);
            EXPECT_EQ(nPieces, 0);
            EXPECT_EQ(record.m_nValue1, 0);
        }
    int n = -1;
    EXPECT_EQ(m_pStation->FindContainerWithFewest("P1", &n), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(m_pStation->FindLastCompleteContainer("P1", &n), -1);

    CGLOricon* pFull = OnStation(4, 4);
    CElementList list;
    int nContainers = 0, nPieces = 0;
    m_pStation->PickProducts(list, nullptr, "full_case_only", 0, "", "P1", 1, 0, &nContainers,
                             &nPieces, nullptr);
    EXPECT_TRUE(list.empty()) << "kinds are compared case-sensitively";
    EXPECT_TRUE(OnStationNow(pFull));
}

// The fewest positive pieces win, the one nearer the head among equals; a container without the
// product is never chosen.
TEST_F(KariokiCasesTest, SearchesPreferTheFewestAndTheHeadAmongEquals)
{
    OnStation(5, 8, "P2");
    CGLOricon* pFirst3 = OnStation(3, 8);
    OnStation(3, 8);
    OnStation(6, 8);
    int n = 0;
    EXPECT_EQ(m_pStation->FindContainerWithFewest("P1", &n), pFirst3);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(m_pStation->CountProductInContainers("P1"), 12);
    EXPECT_EQ(m_pStation->CountCompleteContainersWithProduct("P1"), 0);

    int nContainers = 0, nPieces = 0;
    m_pStation->CountProductSupply("HASUU_CASE", 0, "P1", 0, 10, &nContainers, &nPieces);
    EXPECT_EQ(nPieces, 10) << "never above the maximum asked";
    m_pStation->CountProductSupply("HASUU_CASE", 2, "P1", 5, 10, &nContainers, &nPieces);
    EXPECT_EQ(nPieces + nContainers, 0) << "an unknown source counts nothing";
}

// Five pieces wanted from containers of 4 and 3: the 3 go first, then the 4; two pieces too many
// go to the return record.
TEST_F(KariokiCasesTest, OddPiecesInWholeContainersRecordTheExcess)
{
    CGLOricon* p4 = OnStation(4, 4);
    CGLOricon* p3 = OnStation(3, 4);
    OnStation(2, 4, "P2");
    CElementList list;
    int nContainers = 0, nPieces = 0;
    CPickingReturnInfo record;
    m_pStation->PickProducts(list, nullptr, "HASUU_CASE", 0, "", "P1", 0, 5, &nContainers, &nPieces,
                             &record);
    EXPECT_EQ(list, (CElementList{p3, p4}));
    EXPECT_EQ(nPieces, 7);
    EXPECT_EQ(record.m_strText1, "P1");
    EXPECT_EQ(record.m_strText2, m_pStation->GetName());
    EXPECT_EQ(record.m_strText3, "WA-00-00-00");
    EXPECT_EQ(record.m_strText4, "");
    EXPECT_EQ(record.m_nValue1, 4);
    EXPECT_EQ(record.m_nValue2, 2);
    EXPECT_FALSE(OnStationNow(p3));
    EXPECT_FALSE(OnStationNow(p4));
    EXPECT_EQ(m_pStation->GetWorkCount(), 1);
}

// The excess of a pick is recorded at the station's work area as a location ("%s-00-00-00"), or
// at no location when the station has no work area; its source is the pallet the pieces came
// from, none for the station's own containers.
TEST_F(KariokiCasesTest, TheReturnRecordLocationIsTheWorkAreaOrNone)
{
    for (const char* pszArea : {"", "B7"})
        for (const int nSource : {0, 1})
        {
            SCOPED_TRACE(std::string("work area '") + pszArea + "', source " +
                         std::to_string(nSource));
            m_pStation->SetWorkArea(pszArea);
            if (nSource > 0)
                PalletOnStation({3}, 4);
            else
                OnStation(3, 4);
            CElementList list;
            int nContainers = 0, nPieces = 0;
            CPickingReturnInfo record;
            m_pStation->PickProducts(list, nullptr, "HASUU_CASE_WITH_RETURN", nSource, "", "P1", 0,
                                     1, &nContainers, &nPieces, &record);
            EXPECT_EQ(nPieces, 3);
            EXPECT_EQ(record.m_strText1, "P1");
            EXPECT_EQ(record.m_strText2, m_pStation->GetName());
            EXPECT_EQ(record.m_strText3, *pszArea != '\0' ? "B7-00-00-00" : "");
            EXPECT_EQ(record.m_strText4, nSource > 0 ? "PAL" + std::to_string(m_nPallets) : "");
            EXPECT_EQ(record.m_nValue1, 3);
            EXPECT_EQ(record.m_nValue2, 2);
            m_pStation->RemoveAllLoads();
        }
}

// Without Rearrange a taken container leaves a placeholder in its place; once a pass for whole
// containers finds only placeholders left, even a pass that takes nothing, the station drops
// them. A station holding an incomplete container of 3 pieces and a complete one of 4.
TEST_F(KariokiCasesTest, PlaceholdersGoWhenAWholeContainerPassFindsNothingElseLeft)
{
    struct Case
    {
        const char* pszKind;
        int nWantedContainers, nWantedPieces;
        int bRearrange;
        std::size_t nPicked, nEntriesLeft, nPlaceholdersLeft;
    };
    for (const Case& c : {
             Case{"HASUU_CASE", 0, 10, 0, 2, 0, 0},    // short: the last pass takes nothing
             Case{"HASUU_CASE", 0, 7, 0, 2, 2, 2},     // exact: no pass for whole containers
             Case{"FULL_CASE_ONLY", 3, 0, 0, 1, 2, 1}, // the incomplete one still stands
             Case{"HASUU_CASE", 0, 10, 1, 2, 0, 0},    // re-arranged: no placeholder made
         })
    {
        SCOPED_TRACE(std::string(c.pszKind) + " " + std::to_string(c.nWantedPieces) +
                     (c.bRearrange ? " rearranged" : ""));
        CQoremuDoc doc;
        std::string strName;
        const int nId = doc.NewElementName("KARIOKI_", strName);
        auto* pStation = new CGLKarioki(0.0f, 0.0f, 0.0f, strName, nId, &doc);
        doc.AddElement(pStation, true);
        pStation->SetRearrange(c.bRearrange);
        for (const int nPieces : {3, 4})
        {
            ASSERT_EQ(pStation->AddBox(MakeContainer(doc, nPieces, 4)), 1);
        }
        CElementList list;
        int nContainers = 0, nPieces = 0;
        CPickingReturnInfo record;
        pStation->PickProducts(list, nullptr, c.pszKind, 0, "", "P1", c.nWantedContainers,
                               c.nWantedPieces, &nContainers, &nPieces, &record);
        EXPECT_EQ(list.size(), c.nPicked);
        const CElementList& left = pStation->GetWorkList();
        EXPECT_EQ(left.size(), c.nEntriesLeft);
        EXPECT_EQ(static_cast<std::size_t>(std::count_if(
                      left.begin(), left.end(), [](CGLElement* p) { return p->IsDummy(); })),
                  c.nPlaceholdersLeft);
    }
}

// A pick of whole containers from the station always makes its pass, also one that wants none
// or more than stand there: with only the placeholders of taken loads left, they go.
TEST_F(KariokiCasesTest, AWholeContainerPickWantingNoneStillDropsLonePlaceholders)
{
    for (const int nWanted : {0, 1})
    {
        SCOPED_TRACE(std::to_string(nWanted) + " containers wanted");
        m_pStation->SetRearrange(0);
        CGLOricon* pOdd = OnStation(3, 4);
        CElementList list;
        int nContainers = 0, nPieces = 0;
        CPickingReturnInfo record;
        m_pStation->PickProducts(list, nullptr, "HASUU_CASE", 0, "", "P1", 0, 3, &nContainers,
                                 &nPieces, &record);
        ASSERT_EQ(list, CElementList{pOdd});
        ASSERT_EQ(m_pStation->GetWorkList().size(), 1u);
        ASSERT_TRUE(m_pStation->GetWorkList()[0]->IsDummy()) << "its place is kept";

        CElementList none;
        m_pStation->PickProducts(none, nullptr, "FULL_CASE_ONLY", 0, "", "P1", nWanted, 0,
                                 &nContainers, &nPieces, &record);
        EXPECT_TRUE(none.empty());
        EXPECT_EQ(nContainers, 0);
        EXPECT_TRUE(m_pStation->GetWorkList().empty()) << "no load's place is left to keep";
    }
}

// A model saved between picks goes on as the unsaved one does: the container cut into keeps its
// remaining pieces, the places of the containers taken stay kept, and once every load has gone
// the placeholders go with the next pass for whole containers.
TEST(KariokiCasesRun, PicksGoOnInTheSavedModelAsInTheUnsavedOne)
{
    for (const bool bReopen : {false, true})
    {
        SCOPED_TRACE(bReopen ? "saved and opened again" : "unsaved");
        CQoremuDoc doc;
        std::string strName;
        const int nId = doc.NewElementName("KARIOKI_", strName);
        auto* pStation = new CGLKarioki(0.0f, 0.0f, 0.0f, strName, nId, &doc);
        doc.AddElement(pStation, true);
        pStation->SetRearrange(0);
        pStation->SetWorkArea("WA");
        for (const int nPieces : {4, 4, 3})
        {
            ASSERT_EQ(pStation->AddBox(MakeContainer(doc, nPieces, 4)), 1);
        }
        // One loose piece off the 3-piece container, then one whole container.
        CElementList picked;
        int nContainers = 0, nPieces = 0;
        CPickingReturnInfo record;
        pStation->PickProducts(picked, nullptr, "BARA_INTO_CASE", 0, "", "P1", 0, 1, &nContainers,
                               &nPieces, &record);
        ASSERT_EQ(nPieces, 1);
        pStation->PickProducts(picked, nullptr, "FULL_CASE_ONLY", 0, "", "P1", 1, 0, &nContainers,
                               &nPieces, &record);
        ASSERT_EQ(nContainers, 1);

        CQoremuDoc opened;
        std::string strError;
        CQoremuDoc* pRun = RunOnAsSavedOrNot(doc, opened, bReopen, strError);
        ASSERT_NE(pRun, nullptr) << strError;
        auto* pRunStation = dynamic_cast<CGLKarioki*>(pRun->FindElementByName(strName));
        ASSERT_NE(pRunStation, nullptr);
        ASSERT_EQ(pRunStation->GetWorkList().size(), 3u);
        EXPECT_TRUE(pRunStation->GetWorkList()[0]->IsDummy());

        // Five pieces: the 2 left in the container cut into, then the other 4 of which 1 is
        // too many.
        CElementList odd;
        CPickingReturnInfo oddRecord;
        pRunStation->PickProducts(odd, nullptr, "HASUU_CASE", 0, "", "P1", 0, 5, &nContainers,
                                  &nPieces, &oddRecord);
        EXPECT_EQ(nPieces, 6);
        ASSERT_EQ(odd.size(), 2u);
        EXPECT_EQ(static_cast<CGLOricon*>(odd[0])->GetProductQuantity("P1"), 2);
        EXPECT_EQ(oddRecord.m_strText3, "WA-00-00-00");
        EXPECT_EQ(oddRecord.m_nValue1, 4);
        EXPECT_EQ(oddRecord.m_nValue2, 1);
        EXPECT_EQ(pRunStation->GetWorkList().size(), 3u) << "three kept places, no load";

        CElementList none;
        pRunStation->PickProducts(none, nullptr, "FULL_CASE_ONLY", 0, "", "P1", 1, 0, &nContainers,
                                  &nPieces, &oddRecord);
        EXPECT_EQ(nContainers, 0);
        EXPECT_TRUE(pRunStation->GetWorkList().empty());
    }
}

// A spot reserved for a load on its way is no placeholder: with it still on the station, the
// place of the container taken stays kept and the spot stays where it was reserved.
TEST_F(KariokiCasesTest, AReservedSpotKeepsThePlaceOfAWholeContainerTaken)
{
    m_pStation->SetRearrange(0);
    OnStation(4, 4);
    CGLBox incoming;
    incoming.SetBarCode("IN1");
    ASSERT_EQ(m_pStation->ReserveSpot(&incoming, 0, 1, 0.0f, 0.0f, 0.0f), 1);
    const CGLElement* pSpot = m_pStation->GetWorkList().back();
    const float fSpotY = pSpot->GetPositionY();
    const float fSpotX = pSpot->GetPositionX();
    CElementList list;
    int nContainers = 0, nPieces = 0;
    CPickingReturnInfo record;
    m_pStation->PickProducts(list, nullptr, "FULL_CASE_ONLY", 0, "", "P1", 1, 0, &nContainers,
                             &nPieces, &record);
    EXPECT_EQ(nContainers, 1);
    const CElementList& left = m_pStation->GetWorkList();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(m_pStation->CountReservingDummies(), 1);
    EXPECT_EQ(m_pStation->CountMarkedDummyBoxes(), 1);
    EXPECT_EQ(left.back()->GetBarCode(), "IN1");
    EXPECT_EQ(left.back()->GetPositionX(), fSpotX);
    EXPECT_EQ(left.back()->GetPositionY(), fSpotY);
}

// Fewer loose pieces than a container holds and no target: a new container holds exactly the
// wanted pieces, the source keeps the rest and stays on the station.
TEST_F(KariokiCasesTest, LoosePiecesWithoutATargetGoIntoANewContainer)
{
    CGLOricon* pSource = OnStation(6, 6);
    pSource->SetSize(0.5f, 0.3f, 0.25f);
    CElementList list;
    int nContainers = 0, nPieces = 0;
    m_pStation->PickProducts(list, nullptr, "BARA_INTO_CASE", 0, "", "P1", 0, 2, &nContainers,
                             &nPieces, nullptr);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_NE(list[0], pSource);
    EXPECT_EQ(list[0]->GetName().rfind("ORICON_BOX_", 0), 0u);
    EXPECT_EQ(Pieces(list[0]), 2);
    EXPECT_FLOAT_EQ(list[0]->GetLength(), pSource->GetLength()) << "made like its source";
    EXPECT_EQ(Pieces(pSource), 4);
    EXPECT_EQ(nPieces, 2);
    EXPECT_TRUE(OnStationNow(pSource));

    // A target with room for 3 takes them; the container with the last piece goes with the
    // worker.
    CGLOricon* pTarget = Container(1, 4);
    CElementList list2;
    m_pStation->PickProducts(list2, pTarget, "BARA_INTO_CASE", 0, "", "P1", 0, 4, &nContainers,
                             &nPieces, nullptr);
    EXPECT_EQ(Pieces(pTarget), 4);
    EXPECT_EQ(list2, CElementList{pSource});
    EXPECT_EQ(Pieces(pSource), 1);
    EXPECT_EQ(nPieces, 4);
    EXPECT_FALSE(OnStationNow(pSource));
}

// Loose pieces cut off a container, from the station's own containers or from a pallet's: the
// new container that takes them is made like the container they came from (its length, width,
// height and colour, also when the source stands turned), and the source keeps the rest where
// it stands.
TEST_F(KariokiCasesTest, ANewContainerOfLoosePiecesIsMadeLikeItsSource)
{
    for (const int nSource : {0, 1})
    {
        SCOPED_TRACE(nSource > 0 ? "from a pallet" : "from the station");
        CGLPallet* pPallet = nSource > 0 ? PalletOnStation({5}, 5) : nullptr;
        CGLOricon* pSource =
            nSource > 0 ? static_cast<CGLOricon*>(pPallet->GetWorkList().at(0)) : OnStation(5, 5);
        pSource->SetSize(0.6f, 0.35f, 0.3f);
        pSource->SetColor1(0.2f, 0.3f, 0.9f);
        pSource->SetRotationZ(90.0f);
        CElementList list;
        int nContainers = -1, nPieces = -1;
        m_pStation->PickProducts(list, nullptr, "BARA_INTO_CASE", nSource, "", "P1", 0, 2,
                                 &nContainers, &nPieces, nullptr);
        EXPECT_EQ(nPieces, 2);
        EXPECT_EQ(nContainers, 0);
        ASSERT_EQ(list.size(), 1u);
        CGLElement* pNew = list[0];
        ASSERT_NE(pNew, pSource);
        EXPECT_EQ(Pieces(pNew), 2);
        const float aMade[] = {pNew->m_fLength,    pNew->m_fWidth,     pNew->m_fHeight,
                               pNew->GetColor1R(), pNew->GetColor1G(), pNew->GetColor1B()};
        const float aSource[] = {0.6f, 0.35f, 0.3f, 0.2f, 0.3f, 0.9f};
        for (int i = 0; i < 6; ++i)
            EXPECT_FLOAT_EQ(aMade[i], aSource[i]) << i;
        EXPECT_EQ(Pieces(pSource), 3);
        if (nSource > 0)
        {
            EXPECT_EQ(pSource->GetParentDevice(), pPallet);
            EXPECT_EQ(pPallet->GetWorkCount(), 1);
        }
        else
            EXPECT_TRUE(OnStationNow(pSource));
        m_pStation->RemoveAllLoads();
    }
}

// Loose pieces poured from the station's own containers, fewest first: each container taken
// that is not complete becomes the case the next pieces fill up to its unit; what does not fit
// goes with a new container. 10 wanted from 3 of 4, 4 of 4 and 4 of 4.
TEST_F(KariokiCasesTest, LoosePiecesFillTheContainersTakenInTurn)
{
    CGLOricon* pA = OnStation(3, 4);
    CGLOricon* pB = OnStation(4, 4);
    CGLOricon* pC = OnStation(4, 4);
    CElementList list;
    int nContainers = 0, nPieces = 0;
    m_pStation->PickProducts(list, nullptr, "BARA_INTO_CASE", 0, "", "P1", 0, 10, &nContainers,
                             &nPieces, nullptr);
    EXPECT_EQ(nPieces, 10);
    EXPECT_EQ(nContainers, 0);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], pA);
    EXPECT_EQ(list[1], pB);
    EXPECT_EQ(list[2]->GetName().rfind("ORICON_BOX_", 0), 0u);
    // A took one of B's pieces, B one of the three cut off C, the new container the other two.
    EXPECT_EQ(Pieces(pA), 4);
    EXPECT_EQ(Pieces(pB), 4);
    EXPECT_EQ(Pieces(list[2]), 2);
    EXPECT_EQ(Pieces(pC), 1);
    EXPECT_TRUE(OnStationNow(pC));
    EXPECT_FALSE(OnStationNow(pA));
    EXPECT_FALSE(OnStationNow(pB));
}

// A pallet of loose goods carrying folding containers is a source like a pallet: whole
// containers from the holder with the fewest complete ones first, odd pieces from the holder
// whose smallest container holds the fewest, recorded against its barcode.
TEST_F(KariokiCasesTest, APalletOfLooseGoodsGivesItsContainersLikeAPallet)
{
    auto* pLoose = new CGLPalletOfBara(0, 0, 0, "BARA_PALLET", 990, &m_doc, nullptr);
    m_doc.AddElement(pLoose, true);
    pLoose->SetBarCode("PB");
    pLoose->SetSize(2.0f, 2.0f, 0.2f);
    for (const int n : {5, 5, 3})
        ASSERT_EQ(pLoose->AddBox(Container(n, 5)), 1);
    ASSERT_EQ(m_pStation->AddBox(pLoose), 1);
    CGLPallet* pPallet = PalletOnStation({5}, 5);
    int nContainers = 0, nPieces = 0;
    m_pStation->CountProductSupply("FULL_CASE_ONLY", 1, "P1", 10, 0, &nContainers, &nPieces);
    EXPECT_EQ(nContainers, 3);
    m_pStation->CountProductSupply("HASUU_CASE", 1, "P1", 0, 100, &nContainers, &nPieces);
    EXPECT_EQ(nPieces, 18);

    CPickingReturnInfo record;
    CElementList odd;
    m_pStation->PickProducts(odd, nullptr, "HASUU_CASE_WITH_RETURN", 1, "", "P1", 0, 2,
                             &nContainers, &nPieces, &record);
    ASSERT_EQ(odd.size(), 1u);
    EXPECT_EQ(Pieces(odd[0]), 3);
    EXPECT_EQ(nPieces, 3);
    EXPECT_EQ(record.m_strText4, "PB");
    EXPECT_EQ(record.m_nValue1, 3);
    EXPECT_EQ(record.m_nValue2, 1);
    EXPECT_EQ(pLoose->GetWorkCount(), 2);

    CElementList full;
    m_pStation->PickProducts(full, nullptr, "FULL_CASE_ONLY", 1, "", "P1", 3, 0, &nContainers,
                             &nPieces, nullptr);
    EXPECT_EQ(nContainers, 3);
    EXPECT_EQ(nPieces, 15);
    ASSERT_EQ(full.size(), 3u);
    EXPECT_EQ(full[0]->GetParentDevice(), nullptr);
    EXPECT_EQ(pPallet->GetWorkCount(), 0) << "the pallet with the fewest full cases first";
    EXPECT_EQ(pLoose->GetWorkCount(), 0);
}

// Pouring whole complete containers with no usable target: each container taken is kept in the
// result and becomes the case the rest is poured into; none drops out of every list.
TEST_F(KariokiCasesTest, MovingPiecesWithoutATargetKeepsEveryContainerTaken)
{
    CGLOricon* pA = OnStation(4, 4);
    CGLOricon* pB = OnStation(4, 4);
    CGLOricon* pFull = Container(4, 4);
    CElementList list;
    int nPieces = 0;
    m_pStation->MovePiecesIntoCases(list, pFull, "BARA_INTO_CASE", 6, &nPieces, 0, "P1");
    EXPECT_EQ(nPieces, 6);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], pB) << "the last complete container first";
    EXPECT_EQ(Pieces(pB), 4);
    EXPECT_EQ(Pieces(list[1]), 2) << "the rest in a new container";
    EXPECT_TRUE(OnStationNow(pA));
    EXPECT_EQ(Pieces(pA), 2);
    EXPECT_EQ(Pieces(pFull), 4) << "a complete target is not used";

    // A target with room takes whole containers' pieces; the emptied ones leave the document.
    CGLOricon* pC = OnStation(2, 2);
    CGLOricon* pTarget = Container(0, 4);
    CElementList list2;
    nPieces = 0;
    m_pStation->MovePiecesIntoCases(list2, pTarget, "BARA_INTO_CASE", 2, &nPieces, 0, "P1");
    EXPECT_EQ(Pieces(pTarget), 2);
    EXPECT_TRUE(list2.empty());
    EXPECT_FALSE(OnStationNow(pC));
    EXPECT_TRUE(OnStationNow(pA));
}

// More loose pieces wanted than the station holds: once its pieces of the product are poured,
// the last complete container there holds only another product. It is found as the last
// complete one, with none of the pieces, and stays where it is with everything it holds.
TEST_F(KariokiCasesTest, PouringStopsAtALastCompleteContainerOfAnotherProduct)
{
    OnStation(2, 4);
    CGLOricon* pOther = OnStation(3, 3, "P2");
    int n = -1;
    EXPECT_EQ(m_pStation->FindLastCompleteContainer("P1", &n), 1);
    EXPECT_EQ(n, 0);

    CGLOricon* pTarget = Container(0, 10);
    CElementList list;
    int nContainers = 0, nPieces = 0;
    CPickingReturnInfo record;
    m_pStation->PickProducts(list, pTarget, "BARA_INTO_CASE", 0, "", "P1", 0, 5, &nContainers,
                             &nPieces, &record);
    EXPECT_EQ(nPieces, 2);
    EXPECT_EQ(Pieces(pTarget), 2);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(OnStationNow(pOther));
    EXPECT_EQ(pOther->GetProductQuantity("P2"), 3);
    m_doc.DrainRemovalQueue();
    EXPECT_TRUE(m_doc.IsInElementList(pOther));
}

// A container that also holds another product is emptied of this one into the target and
// kept; the target stays the case the next pieces go into.
TEST_F(KariokiCasesTest, AContainerKeptForItsOtherProductsDoesNotBecomeTheTarget)
{
    for (const bool bMove : {true, false})
    {
        SCOPED_TRACE(bMove ? "MovePiecesIntoCases" : "PickProducts");
        CQoremuDoc doc;
        std::string strName;
        const int nId = doc.NewElementName("KARIOKI_", strName);
        auto* pStation = new CGLKarioki(0.0f, 0.0f, 0.0f, strName, nId, &doc);
        doc.AddElement(pStation, true);
        auto carton = [&doc](int nPieces, int nRequired, const std::string& strProduct)
        {
            auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(doc.CreateBoxOfCarton());
            pCarton->SetProductCode(strProduct);
            pCarton->SetQuantity(nPieces);
            pCarton->SetInnersPerOuter(1);
            pCarton->SetInnerPieces(nRequired);
            return pCarton;
        };
        auto make = [&](int nPieces, int nRequired)
        {
            auto* pContainer = dynamic_cast<CGLOricon*>(doc.CreateOricon());
            pContainer->AddBox(carton(nPieces, nRequired, "P1"));
            return pContainer;
        };
        // The mixed container comes first both ways: it holds the fewest pieces (PickProducts
        // takes it first) and it is the last complete one (MovePiecesIntoCases takes it first;
        // complete only there, as PickProducts makes only incomplete ones the next target).
        CGLOricon* pPlain = make(3, 3);
        CGLOricon* pMixed = make(2, 2);
        pMixed->AddBox(carton(3, bMove ? 3 : 4, "P2"));
        ASSERT_EQ(pStation->AddBox(pPlain), 1);
        ASSERT_EQ(pStation->AddBox(pMixed), 1);
        ASSERT_EQ(pMixed->IsComplete() != 0, bMove);

        CGLOricon* pTarget = make(0, 10); // room for 10 pieces of P1

        CElementList list;
        int nContainers = 0, nPieces = 0;
        CPickingReturnInfo record;
        if (bMove)
            pStation->MovePiecesIntoCases(list, pTarget, "BARA_INTO_CASE", 5, &nPieces, 0, "P1");
        else
            pStation->PickProducts(list, pTarget, "BARA_INTO_CASE", 0, "", "P1", 0, 5, &nContainers,
                                   &nPieces, &record);
        EXPECT_EQ(nPieces, 5);
        EXPECT_EQ(pTarget->GetProductQuantity("P1"), 5) << "all five in the worker's case";
        EXPECT_EQ(pMixed->GetProductQuantity("P1"), 0);
        EXPECT_EQ(pMixed->GetProductQuantity("P2"), 3) << "the other product stays in its box";
        EXPECT_EQ(list, CElementList{pMixed});
    }
}

// Loose pieces from a pallet's containers into the worker's case, 5 wanted from containers of
// 2 and 4 pieces: the 2-piece container goes first, whole. Poured into a case with room for
// both it leaves the model; into a case with room for one it goes with the worker holding the
// other and takes the next pieces. The last 3 are cut off the 4-piece container, which stays.
TEST_F(KariokiCasesTest, LoosePiecesFromAPalletFillTheWorkersCase)
{
    struct Case
    {
        int nRoom;
        int nTargetAfter;
        bool bTwoKept;
    };
    for (const Case& c : {Case{5, 6, false}, Case{1, 2, true}})
    {
        SCOPED_TRACE("room " + std::to_string(c.nRoom));
        CGLPallet* pPallet = PalletOnStation({2, 4}, 5);
        CGLElement* pTwo = pPallet->GetWorkList().at(0);
        CGLElement* pFour = pPallet->GetWorkList().at(1);
        CGLOricon* pTarget = Container(1, 1 + c.nRoom);
        CElementList list;
        int nContainers = -1, nPieces = -1;
        CPickingReturnInfo record;
        m_pStation->PickProducts(list, pTarget, "BARA_INTO_CASE", 1, "", "P1", 0, 5, &nContainers,
                                 &nPieces, &record);
        EXPECT_EQ(nPieces, 5);
        EXPECT_EQ(nContainers, 0);
        EXPECT_EQ(Pieces(pTarget), c.nTargetAfter);
        EXPECT_EQ(Pieces(pFour), 1);
        EXPECT_EQ(pFour->GetParentDevice(), pPallet);
        EXPECT_EQ(record.m_nValue1, 0) << "loose pieces are never returned";
        m_doc.DrainRemovalQueue();
        if (c.bTwoKept)
        {
            EXPECT_EQ(list, CElementList{pTwo});
            EXPECT_EQ(Pieces(pTwo), 4) << "its own piece and the 3 cut off the other";
        }
        else
        {
            EXPECT_TRUE(list.empty());
            EXPECT_FALSE(m_doc.IsInElementList(pTwo)) << "emptied into the case";
        }
        m_pStation->RemoveAllLoads();
    }
}

TEST_F(KariokiCasesTest, WholeContainersFromTheStationAndFromPallets)
{
    CGLOricon* pA = OnStation(4, 4);
    OnStation(2, 4);
    CGLOricon* pB = OnStation(4, 4);
    CElementList list;
    int nContainers = 0, nPieces = 0;
    m_pStation->PickProducts(list, nullptr, "FULL_CASE_ONLY", 0, "", "P1", 3, 0, &nContainers,
                             &nPieces, nullptr);
    EXPECT_EQ(list, (CElementList{pA, pB})) << "only the complete ones, all there are";
    EXPECT_EQ(nContainers, 2);
    EXPECT_EQ(nPieces, 8);

    CGLPallet* pSmall = PalletOnStation({5, 5}, 5);
    CGLPallet* pLarge = PalletOnStation({5, 5, 5}, 5);
    m_pStation->CountProductSupply("FULL_CASE_ONLY", 1, "P1", 4, 0, &nContainers, &nPieces);
    EXPECT_EQ(nContainers, 4);
    m_pStation->CountProductSupply("HASUU_CASE", 1, "P1", 0, 100, &nContainers, &nPieces);
    EXPECT_EQ(nPieces, 25);
    EXPECT_EQ(m_pStation->FindSourceForProduct("FULL_CASE_ONLY", "P1", 1), pSmall);
    EXPECT_EQ(m_pStation->FindSourceForProduct("HASUU_CASE", "P1", 1), nullptr);

    CElementList fromPallets;
    m_pStation->PickProducts(fromPallets, nullptr, "FULL_CASE_ONLY", 1, "", "P1", 3, 0,
                             &nContainers, &nPieces, nullptr);
    EXPECT_EQ(nContainers, 3);
    EXPECT_EQ(nPieces, 15);
    EXPECT_EQ(fromPallets.size(), 3u);
    EXPECT_EQ(pSmall->CountCompleteContainersWithProduct("P1"), 0) << "the fewest first";
    EXPECT_EQ(pLarge->CountCompleteContainersWithProduct("P1"), 2);

    // From pallets only full cases have a source: pouring pieces for another kind moves none.
    CElementList none;
    nPieces = 0;
    m_pStation->MovePiecesIntoCases(none, nullptr, "BARA_INTO_CASE", 5, &nPieces, 1, "P1");
    EXPECT_EQ(nPieces, 0);
    EXPECT_TRUE(none.empty());

    // Odd pieces from pallets name the pallet as their source.
    CPickingReturnInfo record;
    CElementList odd;
    m_pStation->PickProducts(odd, nullptr, "HASUU_CASE_WITH_RETURN", 1, "", "P1", 0, 3,
                             &nContainers, &nPieces, &record);
    EXPECT_EQ(nPieces, 5);
    EXPECT_EQ(odd.size(), 1u);
    EXPECT_EQ(record.m_nValue2, 2);
    EXPECT_EQ(record.m_strText4, "PAL2") << "the only pallet left with the product";

    // The pallet whose smallest container holds the fewest pieces gives them, whole.
    CGLPallet* pOdd = PalletOnStation({5, 3}, 5);
    CGLElement* pThree = pOdd->GetWorkList().at(1);
    CElementList odd2;
    m_pStation->PickProducts(odd2, nullptr, "HASUU_CASE", 1, "", "P1", 0, 2, &nContainers, &nPieces,
                             &record);
    EXPECT_EQ(odd2, CElementList{pThree});
    EXPECT_EQ(nPieces, 3);
    EXPECT_EQ(record.m_strText4, "PAL3");
    EXPECT_EQ(record.m_nValue1, 3);
    EXPECT_EQ(record.m_nValue2, 1);
    EXPECT_EQ(pOdd->GetWorkCount(), 1);
}

// A sorting code's destination: a pallet at its count limit and one closed by its area are
// passed over, the next pallet takes a labelled reservation; the container look-up answers the
// same pallet.
// Pieces split off the containers on the station's pallets of one barcode: the incomplete
// containers go first, then complete ones, from the pallet holding the fewest loads; pallets of
// another barcode are not touched.
TEST_F(KariokiCasesTest, PiecesFromThePalletsOfAKeyTakeTheIncompleteThenTheLeastLoadedPallet)
{
    CGLPallet* pBig = PalletOnStation({4, 4, 4, 1}, 4);
    CGLPallet* pSmall = PalletOnStation({4, 4}, 4);
    CGLPallet* pOther = PalletOnStation({1, 4}, 4);
    pBig->SetBarCode("K");
    pSmall->SetBarCode("K");
    int nCount = -1, nGot = -1;
    auto* pResult = dynamic_cast<CGLBoxOfCarton*>(
        m_pStation->TakePiecesFromContainers(1, "K", "P1", 6, &nCount, &nGot));
    ASSERT_NE(pResult, nullptr);
    EXPECT_EQ(nCount, 0);
    EXPECT_EQ(nGot, 6);
    EXPECT_EQ(pResult->GetQuantity(), 6);
    auto left = [](CGLPallet* p)
    {
        std::vector<int> out;
        for (CGLElement* pContainer : p->GetWorkList())
            out.push_back(Pieces(pContainer));
        return out;
    };
    EXPECT_EQ(left(pBig), (std::vector<int>{4, 4, 4, 0}));
    EXPECT_EQ(left(pSmall), (std::vector<int>{0, 3}));
    EXPECT_EQ(left(pOther), (std::vector<int>{1, 4}));
}

TEST_F(KariokiCasesTest, ASortingCodeReservesOnTheFirstPalletWithRoom)
{
    m_pStation->m_mapDestinations["A01"] = "SHOP1";
    int nBox = 900;
    auto box = [&]
    {
        auto* pBox = new CGLBox(0, 0, 0, "BOX_" + std::to_string(nBox), "X", nBox, 0.2f, 0.2f, 0.2f,
                                1, 0, 0, nullptr);
        ++nBox;
        pBox->SetDocument(&m_doc);
        m_doc.AddElement(pBox, true);
        return pBox;
    };
    CGLPallet* pFull = PalletOnStation({}, 5);
    pFull->SetMaxCount(1);
    ASSERT_EQ(pFull->AddBox(box()), 1);
    CGLPallet* pClosed = PalletOnStation({}, 5);
    pClosed->SetSize(0.25f, 0.25f, 0.25f);
    pClosed->SetLimit(1);
    ASSERT_EQ(pClosed->AddBox(box()), 1);
    ASSERT_EQ(pClosed->IsFull(), 0); // no count limit: only its area closed it
    CGLPallet* pFree = PalletOnStation({}, 5);
    for (CGLPallet* p : {pFull, pClosed, pFree})
        p->m_strDestination = "SHOP1";
    std::string strBarCode = "old";
    int bFound = -1;
    EXPECT_EQ(m_pStation->FindContainerForSortingCode("A01", strBarCode, &bFound), 1);
    EXPECT_EQ(bFound, 1);
    EXPECT_EQ(strBarCode, pFree->GetBarCode());
    strBarCode = "old";
    EXPECT_EQ(m_pStation->ReserveContainerForSortingCode("A01", 1, 1, "LBL", 0.3f, 0.3f, 0.2f,
                                                         strBarCode, &bFound),
              1);
    EXPECT_EQ(bFound, 1);
    EXPECT_EQ(strBarCode, pFree->GetBarCode());
    const CElementList& children = pFree->GetWorkList();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_TRUE(children[0]->IsDummy());
    EXPECT_EQ(children[0]->GetBarCode(), "LBL");

    strBarCode = "old";
    EXPECT_EQ(m_pStation->ReserveContainerForSortingCode("B99", 1, 1, "LBL", 0.3f, 0.3f, 0.2f,
                                                         strBarCode, &bFound),
              0);
    EXPECT_EQ(bFound, 0);
    EXPECT_EQ(strBarCode, "old");
}

// ---- Standard properties and the floor area ----

TEST_F(KariokiCasesTest, StandardPropertiesDropFourAndAddTheChildAndGapGroups)
{
    CPropertyList list;
    m_pStation->GetStandardProperties(list);
    std::vector<std::string> names;
    for (const auto& p : list)
        names.push_back(p->GetName());
    for (const char* psz : {"Speed", "BarCode", "Color3", "Form"})
        EXPECT_EQ(std::count(names.begin(), names.end(), psz), 0) << psz;
    const std::vector<std::string> tail(names.end() - 5, names.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{"Child", "Gap", "EnableBatchID", "AutoIDSet", "Limit"}));
    EXPECT_EQ(m_pStation->GetToolCategory(), 2);
    EXPECT_EQ(m_pStation->IsComplete(), 1) << "without a MaxCount always full";
    m_pStation->SetMaxCountValue(1);
    EXPECT_EQ(m_pStation->IsComplete(), 0);
    OnStation(1, 1);
    EXPECT_EQ(m_pStation->IsComplete(), 1);
}

TEST_F(KariokiCasesTest, FloorAreaFollowsTheLoadsInModeTwoAndTheTurnedCorners)
{
    m_pStation->SetPosition(10.0f, 0.0f, 20.0f);
    m_pStation->SetRotationZ(90.0f);
    m_pStation->SetAreaMode(2);
    CObstacleMap* pMap = m_doc.GetObstacleMap(m_pStation->GetFloorField());
    ASSERT_NE(pMap, nullptr);
    m_doc.RebuildObstacleMaps();
    m_pStation->AfterStepUpdate(1.0f);
    EXPECT_TRUE(pMap->GetObstacles().empty());

    CGLOricon* pLoad = OnStation(1, 1);
    m_pStation->AfterStepUpdate(1.0f);
    ASSERT_EQ(pMap->GetObstacles().size(), 1u);
    // Length 3 along y and width 6 along x once turned.
    double dMinX = 1e9, dMaxX = -1e9, dMinY = 1e9, dMaxY = -1e9;
    for (int i = 0; i < 4; ++i)
    {
        const CPoint2D& c = pMap->GetObstacles()[0]->GetPoint(i);
        dMinX = std::min(dMinX, c.x);
        dMaxX = std::max(dMaxX, c.x);
        dMinY = std::min(dMinY, c.y);
        dMaxY = std::max(dMaxY, c.y);
    }
    EXPECT_NEAR(dMaxX - dMinX, 6.0, 1e-4);
    EXPECT_NEAR(dMaxY - dMinY, 3.0, 1e-4);
    EXPECT_NEAR((dMaxX + dMinX) / 2.0, 10.0, 1e-4);
    EXPECT_NEAR((dMaxY + dMinY) / 2.0, 20.0, 1e-4);

    ASSERT_EQ(m_pStation->TakeLoad(pLoad), 1);
    m_pStation->AfterStepUpdate(1.0f);
    EXPECT_TRUE(pMap->GetObstacles().empty());

    m_pStation->SetAreaMode(1);
    m_pStation->AfterStepUpdate(1.0f);
    EXPECT_EQ(pMap->GetObstacles().size(), 1u) << "mode 1 holds the area without loads";
    m_pStation->SetAreaMode(0);
    m_pStation->AfterStepUpdate(1.0f);
    EXPECT_TRUE(pMap->GetObstacles().empty());
}

// The floor area as the running document keeps it: after each step the map of the station's
// floor holds the station's rectangle in mode 1, in mode 2 only while a load is held, never in
// mode 0.
TEST(KariokiFloorArea, TheDocumentsStepsKeepTheAreaByItsMode)
{
    struct SCase
    {
        int nMode;
        bool bEmpty, bHolding, bEmptiedAgain; // rectangle there after each step
    };
    for (const SCase& c :
         {SCase{0, false, false, false}, SCase{1, true, true, true}, SCase{2, false, true, false}})
    {
        SCOPED_TRACE("mode " + std::to_string(c.nMode));
        CQoremuDoc doc;
        auto* pStation = new CGLKarioki(0.0f, 0.0f, 0.0f, "KARIOKI_1", 1, &doc);
        doc.AddElement(pStation, true);
        pStation->SetAreaMode(c.nMode);
        CObstacleMap* pMap = doc.GetObstacleMap(pStation->GetFloorField());
        ASSERT_NE(pMap, nullptr);
        doc.SetEndTime(0);
        doc.SetFixedStep(1.0);
        doc.SetMaxSubStep(0.1);
        doc.ResetClock();
        doc.StartSimulation();
        auto hasArea = [&] { return pMap->GetObstacles().size() == 1u; }; // the station's only
        doc.SimulationStep();
        EXPECT_EQ(hasArea(), c.bEmpty) << "empty";
        CGLElement* pBox = doc.CreateBox();
        ASSERT_EQ(pStation->AddBox(pBox), 1);
        doc.SimulationStep();
        EXPECT_EQ(hasArea(), c.bHolding) << "holding a load";
        ASSERT_EQ(pStation->TakeLoad(pBox), 1);
        doc.RemoveElementLater(pBox);
        doc.SimulationStep();
        EXPECT_EQ(hasArea(), c.bEmptiedAgain) << "emptied";
    }
}

// The check-out summary counts the loose pieces a folding container keeps in its carton store,
// each folding container as one inner pack, and gives the containers' named values and the
// product entries ("code:extension") of the products the product master knows.
TEST_F(KariokiCasesTest, CheckoutSummaryCountsTheCartonsOfFoldingContainers)
{
    auto pMaster = std::make_unique<CProductMasterDB>();
    pMaster->SetDocument(&m_doc);
    for (const char* psz : {"P1", "P2"})
        pMaster->AddProduct(psz, new CProductMaster);
    m_doc.GetRecord().m_pProductMasterDB = std::move(pMaster);
    class CKeeper : public CGLElement, public CJobRequestReceiver
    {
    public:
        const CRuntimeClass* GetRuntimeClass() const override
        {
            static const CRuntimeClass kClass = {"CGLJobManager", 1, nullptr,
                                                 RUNTIME_CLASS(CGLElement)};
            return &kClass;
        }
        using CGLElement::RequestJob;
        void RequestJob(CJobInfo* pJob, bool) override
        {
            ++m_nRequests;
            delete pJob;
        }
        int m_nRequests = 0;
    } manager;
    AddNamedConnectionPair("JobRequestConnect1", m_pStation, &manager);
    m_pStation->m_bJobRequestKind[5] = 1;
    m_pStation->m_listJobRequestTargets[5] = {"0"};
    // The requests sent are recorded per bar code: each container has its own.
    CGLOricon* pFirst = Container(3, 4);
    pFirst->SetBarCode("C1");
    ASSERT_EQ(m_pStation->AddBox(pFirst), 1);
    CInsertionOrderedMap<std::string> values;
    values.SetAt("ORDER", "7");
    pFirst->CopyAttributesTo(values);
    CGLOricon* pSecond = Container(2, 4, "P2");
    pSecond->SetBarCode("C2");
    ASSERT_EQ(m_pStation->AddBox(pSecond), 1);
    std::string strText;
    EXPECT_EQ(m_pStation->CheckoutReturnContainers(strText, "", "", "", ""),
              "5,2,0,ORDER;,P1:;P2:;");
    EXPECT_EQ(manager.m_nRequests, 2);
    RemoveNamedConnectionPair("JobRequestConnect1", m_pStation, &manager);
}

// Deleting a station takes the loads it holds out of the model with it.
TEST(KariokiLife, ADeletedStationTakesItsLoadsOutOfTheModel)
{
    CQoremuDoc doc;
    std::string strName;
    const int nId = doc.NewElementName("KARIOKI_", strName);
    auto* pStation = new CGLKarioki(0.0f, 0.0f, 0.0f, strName, nId, &doc);
    doc.AddElement(pStation, true);
    CGLElement* pBox = doc.CreateBox();
    ASSERT_EQ(pStation->AddBox(pBox), 1);
    ASSERT_TRUE(doc.IsInElementList(pBox));
    doc.DeleteObject(pStation);
    EXPECT_FALSE(doc.IsInElementList(pStation));
    doc.DrainRemovalQueue();
    EXPECT_FALSE(doc.IsInElementList(pBox)) << "no load is left behind held by nobody";
}
