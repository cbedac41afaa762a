#include "control/GLIOSection2.h"
#include "devices/conveyors/GLInputSection.h"
#include "devices/cranes/GLCrane.h"
#include "devices/cranes/GLMultiCrane.h"
#include "devices/cranes/GLZephMultiCrane.h"
#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/LocationSortData.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "kernel/AccelMotion.h"
#include "kernel/Message.h"
#include "kernel/RoundRobinList.h"
#include "kernel/TimerManager.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Random.h"
#include "tests/support/ElementClasses.h"
#include "tests/support/FindElements.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/Watched.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
// A document with one default crane (2 banks x 10 bays x 5 levels), listed.
class CraneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pCrane = new CGLCrane;
        int nId = 0;
        m_pCrane->m_strName = m_doc.NewElementName("CRANE_", &nId);
        m_pCrane->m_nId = nId;
        m_pCrane->SetDocument(&m_doc);
        m_doc.AddElement(m_pCrane, true);
    }
    CGLElement* Pallet(int nBank, int nBay, int nLevel, const std::string& strCode = "P")
    {
        CGLElement* p = m_doc.CreatePallet();
        p->m_nBank = nBank;
        p->m_nBay = nBay;
        p->m_nLevel = nLevel;
        p->m_strBarCode = strCode;
        return p;
    }
    // Stores pallets by the storing rule and answers the cells they got.
    std::vector<std::vector<int>> StoreByRule(int nRule, int nCount)
    {
        m_pCrane->SetStoreSearchRule(nRule);
        std::vector<std::vector<int>> cells;
        for (int i = 0; i < nCount; ++i)
        {
            CGLElement* p = Pallet(0, 0, 0);
            EXPECT_TRUE(m_pCrane->AddRackPallet2(p));
            cells.push_back({p->m_nBank, p->m_nBay, p->m_nLevel});
        }
        return cells;
    }
    // Two IO sections of the model, named as the model names new ones, attached to the crane.
    void AttachTwoNewIOSections(CGLIOSection2* (&pSections)[2])
    {
        for (CGLIOSection2*& p : pSections)
        {
            p = new CGLIOSection2;
            int nId = 0;
            p->m_strName = m_doc.NewElementName("IOSECTION_", &nId);
            p->m_nId = nId;
            m_doc.AddElement(p, true);
            ASSERT_TRUE(m_pCrane->AttachIOSection(p));
        }
    }
    CQoremuDoc m_doc;
    CGLCrane* m_pCrane = nullptr;
};

// A crane of the given name added to the document.
CGLCrane* AddCrane(CQoremuDoc& doc, const std::string& strName)
{
    auto* p = new CGLCrane;
    p->m_strName = strName;
    p->SetDocument(&doc);
    doc.AddElement(p, true);
    return p;
}
} // namespace

TEST_F(CraneTest, NewCraneHasAnEmptyUsableRackAndDefaultBands)
{
    EXPECT_EQ(m_pCrane->GetCellCount(), 100);
    EXPECT_EQ(m_pCrane->CountCellsInRange(0, 0, 0, 0), 100);
    EXPECT_EQ(m_pCrane->CountCellsInRange(0, 0, 0, 1), 0);
    EXPECT_FLOAT_EQ(m_pCrane->GetTravelPosition(), 1.0f);
    EXPECT_FLOAT_EQ(m_pCrane->GetLiftPosition(), 1.0f);
    EXPECT_EQ(m_pCrane->GetJobSelectKind(), 0);

    m_pCrane->SetMotionBandCount(3, 1);
    for (int nAxis = 0; nAxis < 2; ++nAxis)
    {
        EXPECT_EQ(m_pCrane->ProfileArray(nAxis, 0, 0), std::vector<float>(3, 0.7f));
        EXPECT_EQ(m_pCrane->ProfileArray(nAxis, 1, 0), std::vector<float>(3, 0.5f));
        EXPECT_EQ(m_pCrane->ProfileArray(nAxis, 1, 6), std::vector<float>(3, 1.0f));
    }
    // Every value of every band, both axes alike: speed, acceleration, slow-start length and
    // time, braking, slow-end length and time; empty platform, then loaded.
    const float aBand[2][7] = {{0.7f, 0.4f, 0.0f, 0.0f, 0.4f, 0.05f, 1.0f},
                               {0.5f, 0.2f, 0.0f, 0.0f, 0.2f, 0.05f, 1.0f}};
    for (int nAxis = 0; nAxis < 2; ++nAxis)
        for (int bLoaded = 0; bLoaded < 2; ++bLoaded)
            for (int v = 0; v < 7; ++v)
                EXPECT_EQ(m_pCrane->ProfileArray(nAxis, bLoaded, v),
                          std::vector<float>(3, aBand[bLoaded][v]))
                    << "axis " << nAxis << " loaded " << bLoaded << " value " << v;
    EXPECT_EQ(m_pCrane->GetTravelBandLimits(), std::vector<float>(4, 0.0f));
    EXPECT_EQ(m_pCrane->GetLiftBandLimits(), std::vector<float>(4, 0.0f));
    m_pCrane->SetMotionBandCount(0, 1);
    EXPECT_TRUE(m_pCrane->GetTravelBandLimits().empty());
}

// The motion settings are shown in two groups, travel first, each under its own name.
TEST_F(CraneTest, ItsTravelAndLiftMotionGroupsAreNamedForTheUser)
{
    ASSERT_EQ(m_pCrane->m_ProfileGroupTexts.size(), 2u);
    const std::string& strTravel = m_pCrane->m_ProfileGroupTexts[0];
    const std::string& strLift = m_pCrane->m_ProfileGroupTexts[1];
    EXPECT_EQ(strTravel, LoadResourceString(787));
    EXPECT_EQ(strLift, LoadResourceString(786));
    EXPECT_FALSE(strTravel.empty());
    EXPECT_FALSE(strLift.empty());
    EXPECT_NE(strTravel, strLift);
}

TEST_F(CraneTest, CellIndexAndLocationAreInverse)
{
    struct SCase
    {
        int nBank, nBay, nLevel, nIndex;
    };
    for (const SCase& c : std::vector<SCase>{{2, 10, 5, 99},
                                             {1, 1, 1, 0},
                                             {1, 2, 1, 1},
                                             {1, 1, 2, 10},
                                             {2, 1, 1, 50},
                                             {0, 1, 1, -1},
                                             {3, 1, 1, -1},
                                             {1, 11, 1, -1},
                                             {1, 1, 6, -1}})
    {
        SCOPED_TRACE(testing::Message() << c.nBank << "," << c.nBay << "," << c.nLevel);
        EXPECT_EQ(m_pCrane->CellIndex(c.nBank, c.nBay, c.nLevel), c.nIndex);
        if (c.nIndex < 0)
            continue;
        int b = 0, y = 0, l = 0;
        m_pCrane->CellLocation(c.nIndex, &b, &y, &l);
        EXPECT_EQ(std::vector<int>({b, y, l}), std::vector<int>({c.nBank, c.nBay, c.nLevel}));
    }
    EXPECT_FALSE(m_pCrane->IsOutsideRack(0, 0, 0));
    EXPECT_TRUE(m_pCrane->IsOutsideRack(-1, 1, 1));
}

TEST_F(CraneTest, SearchRulesVisitCellsInTheirOrder)
{
    using V = std::vector<std::vector<int>>;
    EXPECT_EQ(StoreByRule(0, 3), (V{{1, 1, 1}, {1, 2, 1}, {1, 3, 1}}));
    m_pCrane->ClearRack();
    EXPECT_EQ(m_pCrane->GetWorkCount(), 0);
    EXPECT_EQ(StoreByRule(1, 3), (V{{1, 1, 1}, {2, 1, 1}, {1, 2, 1}}));
    m_pCrane->ClearRack();
    EXPECT_EQ(StoreByRule(2, 2), (V{{1, 1, 1}, {1, 1, 2}}));
    m_pCrane->ClearRack();
    // Rule 3: bay 1 fills on every level and both banks before bay 2 starts.
    const V cells = StoreByRule(3, 11);
    EXPECT_EQ(cells[1], (std::vector<int>{2, 1, 1}));
    EXPECT_EQ(cells[10], (std::vector<int>{1, 2, 1}));
    // Stored as bank 1 or 2 the pallets sit in the side lists that their bank names.
    EXPECT_EQ(m_pCrane->CountRackPallets(1) + m_pCrane->CountRackPallets(2), 11);
    // Rule 4 draws among the matches; rule 5 without sections measures from the origin.
    m_pCrane->ClearRack();
    const V random = StoreByRule(4, 5);
    for (const auto& c : random)
        EXPECT_GE(m_pCrane->CellIndex(c[0], c[1], c[2]), 0);
    m_pCrane->ClearRack();
    EXPECT_EQ(StoreByRule(5, 2), (V{{1, 1, 1}, {2, 1, 1}}));
    EXPECT_EQ(m_pCrane->GetLocationSortCache().size(), 1u);
}

// Rule 5 stores in the cell nearest the first IO section, measured on the rack as it is when
// the pallet comes: a changed cell length between two pallets moves the nearest bay.
TEST_F(CraneTest, NearestCellRuleMeasuresTheRackAsItIsNow)
{
    auto* pSection = new CGLIOSection2;
    pSection->m_strName = "IO";
    pSection->SetDocument(&m_doc);
    m_doc.AddElement(pSection, true);
    pSection->SetCapacity(2);
    ASSERT_TRUE(m_pCrane->AttachIOSection(pSection));
    pSection->m_fPositionY = -5.3f;
    m_pCrane->SetStoreSearchRule(5);
    const float fAlong =
        pSection->GetPickOffset(1, 0.0) + m_pCrane->GetCranePlatformLength() / 2 + 5.3f;
    auto storeOne = [&]()
    {
        auto* pMessage = new CMessage;
        pMessage->SetCommand("AddPalletToRack1");
        m_pCrane->ExecuteCommand(pMessage);
        EXPECT_EQ(m_pCrane->CountRackPallets(1), 1);
        const int nBay = m_pCrane->m_WorkList.empty() ? 0 : m_pCrane->m_WorkList[0]->m_nBay;
        m_pCrane->ClearRack();
        return nBay;
    };
    // Cells of 1.1 m: the reference lies at 5.2 cells, nearest bay 5.
    ASSERT_GT(fAlong / 1.1f, 5.0f);
    ASSERT_LT(fAlong / 1.1f, 5.5f);
    EXPECT_EQ(storeOne(), 5);
    // Cells of 2 m: it lies at 2.8 cells, nearer bay 3.
    CGLElementParamProperty* pLength = FindPropertyByName(m_pCrane, "RackCellLength");
    ASSERT_NE(pLength, nullptr);
    pLength->FromString(m_pCrane, "2", "");
    ASSERT_FLOAT_EQ(m_pCrane->GetRackCellLength(), 2.0f);
    EXPECT_EQ(storeOne(), 3);
}

// Rule 5 measures the height from the top of the first IO section, over the crane's base: the
// nearest cells lie on the level nearest that top, in the bay nearest along the aisle. A top a
// little below halfway between levels 3 and 4 is nearer level 3, one a little above nearer 4.
TEST_F(CraneTest, NearestCellRuleMeasuresFromTheTopOfTheSection)
{
    auto* pSection = new CGLIOSection2;
    pSection->m_strName = "IO";
    pSection->SetDocument(&m_doc);
    m_doc.AddElement(pSection, true);
    ASSERT_TRUE(m_pCrane->AttachIOSection(pSection));
    pSection->m_fPositionY = -5.3f;
    pSection->m_fHeight = 1.0f;
    m_pCrane->SetStoreSearchRule(5);
    const float fHalf = (m_pCrane->LevelPosition(4) - m_pCrane->LevelPosition(3)) / 2;
    ASSERT_GT(m_pCrane->GetCraneBaseHeight(), 0.1f);
    struct SCase
    {
        float fAboveLevel3; // of the section's top
        int nLevel;
    };
    for (const SCase& c : {SCase{fHalf - 0.05f, 3}, SCase{fHalf + 0.05f, 4},
                           SCase{-fHalf + 0.05f, 3}, SCase{-fHalf - 0.05f, 2}})
    {
        SCOPED_TRACE(c.fAboveLevel3);
        pSection->m_fPositionZ = m_pCrane->LevelPosition(3) + c.fAboveLevel3 - pSection->m_fHeight;
        CGLElement* p = Pallet(0, 0, 0);
        ASSERT_TRUE(m_pCrane->AddRackPallet1(p));
        EXPECT_EQ(std::vector<int>({p->m_nBank, p->m_nBay, p->m_nLevel}),
                  std::vector<int>({1, 5, c.nLevel}));
        m_pCrane->ClearRack();
    }
}

// Two entries taking turns under the nearest-cell rule: each keeps the cell order made for it,
// newest first, and one whose list is already made uses it again rather than building anew.
TEST_F(CraneTest, EntriesTakingTurnsKeepTheirNearestCellOrders)
{
    m_pCrane->SetTrackMode(1);
    m_pCrane->SetStoreSearchRule(5);
    for (const char* psz : {"A", "B"})
    {
        auto* pEntry = new CGLIOSection2;
        pEntry->m_strName = psz;
        pEntry->SetDirection(0);
        pEntry->SetDocument(&m_doc);
        m_doc.AddElement(pEntry, true);
        ASSERT_TRUE(m_pCrane->AttachIOSection(pEntry));
        pEntry->m_fPositionY = psz[0] == 'A' ? -2.2f : -7.7f;
    }
    auto store = [&](const char* pszEntry)
    {
        auto* pJob = new CMessage;
        pJob->SetIntParam("m_nMessageType", 2);
        pJob->SetStringParam("m_strDestinationElementName", pszEntry);
        m_pCrane->ReceiveTransportInstruction(pJob);
        for (int i = 0; i < 4000 && m_pCrane->IsReadyForLoad() == 0; ++i)
            m_pCrane->TransferStep(0.05f, 0, nullptr);
        ASSERT_EQ(m_pCrane->IsReadyForLoad(), 1) << pszEntry;
        // The fork goes out for the load before it takes it.
        CGLElement* pPallet = m_doc.CreatePallet();
        for (int i = 0; i < 400 && m_pCrane->AddLoad(pPallet) == 0; ++i)
            m_pCrane->TransferStep(0.05f, 0, nullptr);
        for (int i = 0; i < 4000 && !(m_pCrane->IsIdle() && m_pCrane->GetJobQueue().empty()); ++i)
            m_pCrane->TransferStep(0.05f, 0, nullptr);
        ASSERT_TRUE(m_pCrane->IsIdle()) << pszEntry;
    };
    auto names = [&]()
    {
        std::vector<std::string> a;
        for (const CLocationSortData* p : m_pCrane->GetLocationSortCache())
            a.push_back(p->GetName());
        return a;
    };
    store("A");
    ASSERT_EQ(names(), (std::vector<std::string>{"A"}));
    const CLocationSortData* pFirstA = m_pCrane->GetLocationSortCache().front();
    store("B");
    EXPECT_EQ(names(), (std::vector<std::string>{"B", "A"}));
    store("A");
    EXPECT_EQ(names(), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(m_pCrane->GetLocationSortCache().back(), pFirstA);
    EXPECT_EQ(m_pCrane->CountRackPallets(1) + m_pCrane->CountRackPallets(2), 3);
}

TEST_F(CraneTest, BlockedCellsRefuseOrRelocateAndMarkedPalletsAreSkipped)
{
    m_pCrane->SetCellMarks(1, 1, 1, CRANE_CELL_DISABLED);
    m_pCrane->SetRelocateIfBlocked(0);
    CGLElement* pRefused = Pallet(1, 1, 1);
    EXPECT_FALSE(m_pCrane->AddRackPallet1(pRefused));
    EXPECT_EQ(m_pCrane->GetCell(1, 1, 1), nullptr);

    m_pCrane->SetRelocateIfBlocked(1);
    EXPECT_TRUE(m_pCrane->AddRackPallet1(pRefused));
    EXPECT_EQ(std::vector<int>({pRefused->m_nBank, pRefused->m_nBay, pRefused->m_nLevel}),
              std::vector<int>({1, 2, 1}));
    EXPECT_EQ(m_pCrane->GetCell(1, 2, 1), pRefused);
    EXPECT_FALSE(m_pCrane->AddRackPallet1(pRefused)); // already listed

    // The retrieval search skips a marked pallet.
    CGLElement* pSecond = Pallet(1, 3, 1);
    ASSERT_TRUE(m_pCrane->AddRackPallet1(pSecond));
    EXPECT_EQ(m_pCrane->FindRackPallet(1, 2, 1, 1), pRefused);
    EXPECT_EQ(m_pCrane->FindRackPallet(1, 2, 1, 1), nullptr); // already marked
    int b = 0, y = 0, l = 0;
    ASSERT_TRUE(m_pCrane->FindPalletCell(&b, &y, &l));
    EXPECT_EQ(std::vector<int>({b, y, l}), std::vector<int>({1, 3, 1}));

    // Bank 4 is the second side, stored as bank 2; a negative odd bank is refused.
    CGLElement* pEven = Pallet(0, 0, 0);
    EXPECT_TRUE(m_pCrane->AddRackPallet(pEven, 4, 5, 2));
    EXPECT_EQ(pEven->m_nBank, 2);
    EXPECT_EQ(m_pCrane->CountRackPallets(2), 1);
    EXPECT_FALSE(m_pCrane->AddRackPallet(Pallet(0, 0, 0), -1, 1, 1));
    // Outside the rack: refused whatever the relocation.
    EXPECT_FALSE(m_pCrane->AddRackPallet1(Pallet(1, 11, 1)));
}

TEST_F(CraneTest, DeletionsClearCellsAndEndTheJob)
{
    CGLElement* pStored = Pallet(1, 4, 2);
    ASSERT_TRUE(m_pCrane->AddRackPallet1(pStored));
    m_doc.RemoveElement(pStored, 1);
    EXPECT_EQ(m_pCrane->GetCell(1, 4, 2), nullptr);
    EXPECT_EQ(m_pCrane->GetWorkCount(), 0);

    // A retrieval chose a stored pallet; it goes before the crane took it.
    CGLElement* pJob = Pallet(2, 1, 1);
    ASSERT_TRUE(m_pCrane->AddRackPallet2(pJob));
    m_pCrane->SetCraneMode(3);
    m_pCrane->SetJobPallet(pJob);
    m_doc.RemoveElement(pJob, 1);
    EXPECT_EQ(m_pCrane->GetCraneMode(), 0);
    EXPECT_EQ(m_pCrane->GetJobPallet(), nullptr);
    EXPECT_EQ(m_pCrane->GetCell(2, 1, 1), nullptr);
}

// An IO section removed from the model leaves the crane's section list and every link of the
// crane that named it; the links to the other section stay.
TEST_F(CraneTest, ADeletedIOSectionLeavesTheListAndEveryLinkToIt)
{
    CGLIOSection2* pSections[2] = {};
    ASSERT_NO_FATAL_FAILURE(AttachTwoNewIOSections(pSections));
    CGLElement* pGone = pSections[0];
    CGLElement* pKept = pSections[1];
    CGLCrane& c = *m_pCrane;
    std::vector<CGLElement**> links = {
        &c.m_pInputSection1,    &c.m_pInputSection2,      &c.m_pOutputSection1,
        &c.m_pOutputSection2,   &c.m_pFurtherLink1,       &c.m_pFurtherLink2,
        &c.m_pJobTarget,        &c.m_pReferenceIOSection, &c.m_InputLinks[0][0],
        &c.m_InputLinks[3][15], &c.m_OutputLinks[1][7],   &c.m_OutputLinks[3][15]};
    for (CGLElement** pp : links)
        *pp = pGone;
    c.m_InputLinks[2][3] = c.m_OutputLinks[0][1] = pKept;

    m_doc.RemoveElement(pGone, 1);
    EXPECT_EQ(c.GetIOSectionList(), CElementList{pKept});
    for (std::size_t i = 0; i < links.size(); ++i)
        EXPECT_EQ(*links[i], nullptr) << "link " << i;
    EXPECT_EQ(c.m_InputLinks[2][3], pKept);
    EXPECT_EQ(c.m_OutputLinks[0][1], pKept);
    EXPECT_EQ(c.FindIOSectionOfKind(0), pKept);
}

// Removed from the model alone, a crane takes along what it holds: the pallets of both rack
// sides, its IO sections and the loads on its platform, each once (the job pallet is also a
// rack pallet).
TEST_F(CraneTest, RemovingTheCraneRemovesItsPalletsSectionsAndPlatformLoads)
{
    CGLElement* pSide1 = Pallet(1, 2, 1);
    CGLElement* pSide2 = Pallet(2, 3, 2);
    ASSERT_TRUE(m_pCrane->AddRackPallet1(pSide1));
    ASSERT_TRUE(m_pCrane->AddRackPallet2(pSide2));
    m_pCrane->SetJobPallet(pSide2);
    auto* pSection = new CGLIOSection2;
    int nId = 0;
    pSection->m_strName = m_doc.NewElementName("IOSECTION_", &nId);
    pSection->m_nId = nId;
    m_doc.AddElement(pSection, true);
    ASSERT_TRUE(m_pCrane->AttachIOSection(pSection));
    CGLElement* pOnPlatform = m_doc.CreatePallet();
    m_pCrane->m_pHeldObject2 = pOnPlatform;
    std::vector<std::string> names = {m_pCrane->m_strName, pSide1->m_strName, pSide2->m_strName,
                                      pSection->m_strName, pOnPlatform->m_strName};
    const std::size_t nBefore = m_doc.GetElements().size();

    m_doc.RemoveElement(m_pCrane, 1);
    EXPECT_EQ(m_doc.GetElements().size(), nBefore - names.size());
    for (const std::string& strName : names)
        EXPECT_EQ(m_doc.FindElement(strName), nullptr) << strName;
}

// Taking a pallet out of a cell ends the cell's retrieval promise, also when the cell has
// nothing left to give: the cell is then open to storing again.
TEST_F(CraneTest, TakingOutOfACellEndsItsRetrievalPromise)
{
    struct Case
    {
        int nSide;
        bool bStored;
        bool bTaken; // a pallet comes out
    };
    for (const Case& c :
         {Case{1, true, true}, Case{2, true, true}, Case{1, false, false}, Case{2, false, false}})
    {
        SCOPED_TRACE(std::to_string(c.nSide) + (c.bStored ? " stored" : " empty"));
        CGLElement* p = nullptr;
        if (c.bStored)
        {
            p = Pallet(c.nSide, 3, 2);
            ASSERT_TRUE(c.nSide == 1 ? m_pCrane->AddRackPallet1(p) : m_pCrane->AddRackPallet2(p));
        }
        m_pCrane->SetRetrievalReserved(c.nSide, 3, 2, 1);
        ASSERT_EQ(m_pCrane->CountCellsInRange(c.nSide, 3, 2, 0), 0);
        EXPECT_EQ(m_pCrane->TakePalletOut(c.nSide, 3, 2), c.bTaken ? p : nullptr);
        EXPECT_EQ(m_pCrane->GetCellFlags(c.nSide, 3, 2), 0);
        EXPECT_EQ(m_pCrane->GetCell(c.nSide, 3, 2), nullptr);
        EXPECT_EQ(m_pCrane->GetWorkCount(), 0);
        EXPECT_EQ(m_pCrane->CountCellsInRange(c.nSide, 3, 2, 0), 1);
        if (p != nullptr)
            m_doc.RemoveElement(p, 1);
    }
    EXPECT_EQ(m_pCrane->TakePalletOut(3, 3, 2), nullptr);
}

TEST_F(CraneTest, ACopyTakesTheGeometryAndCountsAndStartsAtPositionZero)
{
    m_pCrane->SetBayCount(12);
    m_pCrane->SetLevelCount(6);
    m_pCrane->SetRackCellLength(1.3f);
    m_pCrane->m_fCranePlatformLength = 1.4f;
    m_pCrane->m_fRackSeperation = 2.6f;
    m_pCrane->m_fBeamHeight = 0.12f;
    m_pCrane->m_Color4[1] = 0.9f;
    m_pCrane->ProfileArray(0, 0, 0)[0] = 0.9f; // empty lift speed
    m_pCrane->ProfileArray(1, 0, 0)[0] = 0.8f; // empty travel speed
    m_pCrane->SetPositions(3.0f, 2.0f);

    CGLCrane copy;
    m_pCrane->Copy(&copy);
    EXPECT_EQ(copy.GetBayCount(), 12);
    EXPECT_EQ(copy.GetLevelCount(), 6);
    EXPECT_EQ(copy.GetBankCount(), 2);
    EXPECT_EQ(copy.GetCellCount(), 2 * 12 * 6);
    EXPECT_EQ(copy.CountCellsInRange(0, 0, 0, 0), 2 * 12 * 6);
    EXPECT_FLOAT_EQ(copy.GetRackCellLength(), 1.3f);
    EXPECT_FLOAT_EQ(copy.GetCranePlatformLength(), 1.4f);
    EXPECT_FLOAT_EQ(copy.m_fRackSeperation, 2.6f);
    EXPECT_FLOAT_EQ(copy.m_fBeamHeight, 0.12f);
    EXPECT_FLOAT_EQ(copy.m_Color4[1], 0.9f);
    EXPECT_FLOAT_EQ(copy.ProfileArray(0, 0, 0)[0], 0.9f);
    EXPECT_FLOAT_EQ(copy.ProfileArray(1, 0, 0)[0], 0.8f);
    EXPECT_FLOAT_EQ(copy.GetTravelPosition(), 0.0f);
    EXPECT_FLOAT_EQ(copy.GetLiftPosition(), 0.0f);
    EXPECT_EQ(copy.GetPlatformLoad2(), nullptr);
    EXPECT_FLOAT_EQ(m_pCrane->GetTravelPosition(), 3.0f);
}

TEST_F(CraneTest, NewerRecordIsAnArchiveError)
{
    CArchive base;
    m_pCrane->CGLElement::Serialize(base);
    CArchive out;
    m_pCrane->Serialize(out);
    std::vector<std::uint8_t> bytes = out.GetBuffer();
    const std::size_t nAt = base.GetBuffer().size();
    ASSERT_EQ(bytes[nAt], 39);
    bytes[nAt] = 40;
    CArchive in(bytes);
    CGLCrane crane;
    EXPECT_THROW(crane.Serialize(in), CArchiveException);
    for (CObject* o : in.GetLoadedObjects())
        delete o;
}

TEST(LocationSortData, OrdersEachLevelOutwardAndMergesByDistance)
{
    const std::vector<float> levels = {0.0f, 10.0f, 20.0f};
    auto bays = [&](float fAlong)
    {
        CLocationSortData data;
        data.MakeSortedList(fAlong, 0.0f, "IO", 6, 1, 1.0f, 0.0f, levels);
        std::vector<int> out;
        for (const auto& c : data.GetCells())
            out.push_back(c.nBay);
        return out;
    };
    EXPECT_EQ(bays(3.0f), (std::vector<int>{3, 4, 2, 5, 1, 6}));
    EXPECT_EQ(bays(3.6f), (std::vector<int>{4, 3, 5, 2, 6, 1}));
    EXPECT_EQ(bays(-1.0f), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(bays(9.0f), (std::vector<int>{6, 5, 4, 3, 2, 1}));
    // With the default bay pitch of 1.1 m a reference exactly at a bay is that bay, the next bay
    // up following it; a little past the middle of two bays the upper one comes first.
    struct Case
    {
        float fAlong;
        std::vector<int> order;
    };
    for (const Case& c : {Case{1.1f, {1, 2, 3, 4, 5, 6}}, Case{2.2f, {2, 3, 1, 4, 5, 6}},
                          Case{3.3f, {3, 4, 2, 5, 1, 6}}, Case{4.4f, {4, 5, 3, 6, 2, 1}},
                          Case{5.5f, {5, 6, 4, 3, 2, 1}}, Case{6.6f, {6, 5, 4, 3, 2, 1}},
                          Case{3.0f * 1.1f, {3, 4, 2, 5, 1, 6}}, Case{3.96f, {4, 3, 5, 2, 6, 1}}})
    {
        CLocationSortData data;
        data.MakeSortedList(c.fAlong, 0.0f, "IO", 6, 1, 1.1f, 0.0f, levels);
        std::vector<int> out;
        for (const auto& cell : data.GetCells())
            out.push_back(cell.nBay);
        EXPECT_EQ(out, c.order) << c.fAlong;
    }

    // Levels 2 and 3 at the same distance from a reference between them: level 3 first.
    CLocationSortData tie;
    tie.MakeSortedList(1.0f, 15.0f, "IO", 1, 3, 1.0f, 0.0f, levels);
    ASSERT_EQ(tie.GetCells().size(), 3u);
    EXPECT_EQ(tie.GetCells()[0].nLevel, 3);
    EXPECT_EQ(tie.GetCells()[1].nLevel, 2);
    // No bays or no levels: no cells.
    for (const auto& [nBays, nLevels] : {std::pair{0, 3}, std::pair{6, 0}})
    {
        CLocationSortData none;
        none.MakeSortedList(1.0f, 0.0f, "IO", nBays, nLevels, 1.0f, 0.0f, levels);
        EXPECT_TRUE(none.GetCells().empty()) << nBays << " x " << nLevels;
    }
}

// The record: format word 1, the reference along and height, its name and the cell list. A
// list is written without its cells, which have no record of their own; the format word read
// plays no part, and a stored list with cells is refused with an archive error.
TEST(LocationSortData, RecordHoldsTheReferenceAndReadsAnyFormatWord)
{
    CLocationSortData data;
    data.MakeSortedList(2.5f, 1.25f, "IO_1", 3, 2, 1.0f, 0.0f, {0.0f, 1.0f});
    ASSERT_EQ(data.GetCells().size(), 6u);
    CArchive out;
    data.Serialize(out);
    CArchive expected;
    expected << std::int32_t{1} << 2.5f << 1.25f << std::string("IO_1");
    expected.WriteCount(0);
    EXPECT_EQ(out.GetBuffer(), expected.GetBuffer());

    for (std::int32_t nFormat : {1, 7})
    {
        CArchive record;
        record << nFormat << 4.0f << 0.5f << std::string("IO_2");
        record.WriteCount(0);
        CArchive in(record.GetBuffer());
        CLocationSortData read;
        read.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(read.GetName(), "IO_2");
        EXPECT_FLOAT_EQ(read.GetAlong(), 4.0f);
        EXPECT_FLOAT_EQ(read.GetHeight(), 0.5f);
    }
    CArchive withCells;
    withCells << std::int32_t{1} << 4.0f << 0.5f << std::string("IO_2");
    withCells.WriteCount(1);
    CArchive in(withCells.GetBuffer());
    CLocationSortData read;
    EXPECT_THROW(read.Serialize(in), CArchiveException);
}

TEST_F(CraneTest, LevelTableAndLocationServices)
{
    const std::vector<float> expected = {0.275f, 1.475f, 2.675f, 3.875f, 5.075f, 6.275f};
    ASSERT_EQ(m_pCrane->GetLevelPositions().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(m_pCrane->GetLevelPositions()[i], expected[i], 1e-5);
    float fLength = 0, fWidth = 0, fHeight = 0;
    ASSERT_TRUE(m_pCrane->GetCellSize("", 1, 1, 2, fLength, fWidth, fHeight));
    EXPECT_NEAR(fHeight, 1.045f, 1e-5);
    EXPECT_FALSE(m_pCrane->GetCellSize("", 3, 1, 2, fLength, fWidth, fHeight));
    EXPECT_FALSE(m_pCrane->GetCellSize("OTHER", 1, 1, 2, fLength, fWidth, fHeight));

    m_pCrane->SetBayCount(7);
    m_pCrane->RebuildBaySections();
    ASSERT_EQ(m_pCrane->GetBaySections().size(), 2u);
    EXPECT_NEAR(m_pCrane->GetBaySections()[0], 3 * 1.1f, 1e-5);
    EXPECT_NEAR(m_pCrane->GetBaySections()[1], 4 * 1.1f, 1e-5);
    m_pCrane->SetBayCount(10);

    // Spacings kept when the level count grows under level-table mode 1.
    m_pCrane->SetLevelTableMode(1);
    m_pCrane->ApplyLevelSpacing(1, {0.275f, 1.0f, 1.5f, 1.1f, 1.1f, 1.1f});
    m_pCrane->SetLevelCount(7);
    m_pCrane->ProfileArray(1, 0, 0)[0] = 0.0f; // an empty travel speed the profiles repair
    m_pCrane->RebuildForAisle();
    EXPECT_FLOAT_EQ(m_pCrane->ProfileArray(1, 0, 0)[0], 0.7f);
    ASSERT_EQ(m_pCrane->GetLevelPositions().size(), 8u);
    EXPECT_NEAR(m_pCrane->LevelHeight(1), 1.0f, 1e-5);
    EXPECT_NEAR(m_pCrane->LevelHeight(2), 1.5f, 1e-5);
    EXPECT_NEAR(m_pCrane->LevelHeight(7), 1.1f, 1e-5);
    EXPECT_EQ(m_pCrane->GetCellCount(), 140);

    m_pCrane->SetJobArea("A");
    m_pCrane->SetFirstBank(3);
    CGLElement* p = Pallet(2, 4, 1, "BC");
    p->SetShiwakeCode("S1");
    ASSERT_TRUE(m_pCrane->AddRackPallet2(p));
    std::vector<std::string> list;
    EXPECT_EQ(m_pCrane->ListLocationsByShiwakeCode("S1", list), 1);
    EXPECT_EQ(list, std::vector<std::string>{"A-04-04-01"});
    EXPECT_EQ(m_pCrane->FindCellObject("A", 4, 4, 1, 1), p);
    EXPECT_EQ(m_pCrane->FindCellObject("A", 4, 4, 1, 1), nullptr); // mask already set
    EXPECT_EQ(m_pCrane->FindCellObject("A", 4, 4, 1, 2), p);
    EXPECT_EQ(p->GetFlagWord(0) & 3u, 3u); // marked by both askers
    std::string strArea;
    int b = 0, y = 0, l = 0;
    EXPECT_FALSE(m_pCrane->FindPalletLocationByBarCode("BC", strArea, b, y, l, 1)); // marked
    EXPECT_TRUE(m_pCrane->FindPalletLocationByBarCode("BC", strArea, b, y, l, 0));
    EXPECT_EQ(std::vector<int>({b, y, l}), std::vector<int>({4, 4, 1}));
    EXPECT_TRUE(m_pCrane->ReservePalletAt("A", 4, 4, 1, 0));
    EXPECT_FALSE(m_pCrane->ReservePalletAt("A", 4, 4, 1, 1));

    std::vector<std::string> lines;
    m_pCrane->WriteLocationLines(
        "MGR", [&](const std::string& s) { lines.push_back(s); }, 0, "");
    ASSERT_EQ(lines.size(), 140u);
    EXPECT_EQ(lines.front(), "A-03-01-01, MGR\n");
    EXPECT_EQ(lines.back(), "A-04-10-07, MGR\n");
    lines.clear();
    m_pCrane->WriteLocationLines(
        "MGR", [&](const std::string& s) { lines.push_back(s); }, 1, "SITE");
    ASSERT_EQ(lines.size(), 140u);
    EXPECT_EQ(lines.front().rfind("SITE,A-03-01-01,MGR,,01,1,0,0,0,1,", 0), 0u) << lines.front();
}

TEST_F(CraneTest, EditBoxesComeAndGoWithTheirNames)
{
    m_pCrane->SetCellMarks(1, 1, 1, CRANE_CELL_DISABLED);
    m_pCrane->SetStoringReserved(1, 2, 1, 1);
    m_pCrane->CreateEditLocationBoxes(1);
    ASSERT_EQ(m_pCrane->GetChildList().size(), 100u);
    // Each box shows its cell's disabled mark; showing them changes no cell (a promised cell
    // stays promised).
    auto* pDisabled = dynamic_cast<CGLEditLocationBox*>(m_pCrane->GetChildList()[0]);
    ASSERT_NE(pDisabled, nullptr);
    EXPECT_EQ(std::vector<int>({pDisabled->m_nBank, pDisabled->m_nBay, pDisabled->m_nLevel}),
              std::vector<int>({1, 1, 1}));
    EXPECT_EQ(pDisabled->GetEditFlags() & 1, 1);
    EXPECT_EQ(m_pCrane->GetCellFlags(1, 2, 1), CRANE_CELL_STORING_RESERVED);
    EXPECT_EQ(m_pCrane->GetCellFlags(1, 1, 1), CRANE_CELL_DISABLED);
    const std::string strFirst = m_pCrane->GetChildList().front()->m_strName;
    EXPECT_EQ(strFirst.rfind("EDIT_", 0), 0u);
    EXPECT_NE(m_doc.FindElement(strFirst), nullptr);
    // A box reports its flag change back to the cell.
    auto* pBox = dynamic_cast<CGLEditLocationBox*>(m_pCrane->GetChildList()[1]);
    ASSERT_NE(pBox, nullptr);
    pBox->SetEditFlag(0);
    EXPECT_FALSE(m_pCrane->IsCellUsable(pBox->m_nBank, pBox->m_nBay, pBox->m_nLevel));

    const CGLElement* pLast = m_pCrane->GetChildList().back();
    const std::string strLast = pLast->m_strName;
    const int nLastId = pLast->m_nId;

    m_pCrane->CreateEditLocationBoxes(0);
    EXPECT_TRUE(m_pCrane->GetChildList().empty());
    EXPECT_EQ(m_doc.FindElement(strFirst), nullptr);
    // The names went back to the document: the last one issued is issued again.
    std::string strNext;
    EXPECT_EQ(m_doc.NewElementName("EDIT_", strNext), nLastId);
    EXPECT_EQ(strNext, strLast);
}

// An edit box deleted from the model on its own tells its crane, which lets it go: hiding the
// boxes afterwards removes the others only.
TEST_F(CraneTest, AnEditBoxDeletedOnItsOwnLeavesItsCranesBoxes)
{
    m_pCrane->CreateEditLocationBoxes(1);
    ASSERT_EQ(m_pCrane->GetChildList().size(), 100u);
    CGLElement* pBox = m_pCrane->GetChildList()[7];
    const std::string strName = pBox->m_strName;
    m_doc.RemoveElement(pBox, 1);
    EXPECT_EQ(m_doc.FindElement(strName), nullptr);
    EXPECT_EQ(m_pCrane->GetChildList().size(), 99u);
    EXPECT_EQ(std::count(m_pCrane->GetChildList().begin(), m_pCrane->GetChildList().end(), pBox),
              0);
    const std::size_t nElements = m_doc.GetElementCount();
    m_pCrane->CreateEditLocationBoxes(0);
    EXPECT_TRUE(m_pCrane->GetChildList().empty());
    EXPECT_EQ(m_doc.GetElementCount(), nElements - 99);
}

TEST_F(CraneTest, RecordRoundTripKeepsCraneQueueAndCellFlags)
{
    m_pCrane->SetJobArea("AREA");
    m_pCrane->SetCraneNo(3);
    m_pCrane->SetStoreSearchRule(3);
    m_pCrane->SetMotionBandCount(2, 1);
    m_pCrane->m_nProfileCount = 2;
    m_pCrane->SetCellMarks(2, 3, 4, CRANE_CELL_DISABLED);
    ASSERT_TRUE(m_pCrane->AddRackPallet1(Pallet(1, 2, 3, "KEEP")));
    ASSERT_TRUE(m_pCrane->AddRackPallet2(Pallet(2, 5, 1, "KEEP2")));
    CArchive out;
    m_pCrane->Serialize(out);
    CArchive in(out.GetBuffer());
    auto crane = std::make_unique<CGLCrane>();
    CGLCrane* p = crane.get();
    p->Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    std::vector<std::unique_ptr<CObject>> loaded;
    for (CObject* o : in.GetLoadedObjects())
        loaded.emplace_back(o);
    EXPECT_EQ(p->GetJobArea(), "AREA");
    EXPECT_EQ(p->GetCraneNo(), 3);
    EXPECT_EQ(p->GetStoreSearchRule(), 3);
    EXPECT_EQ(p->GetProfileCount(), 2);
    EXPECT_EQ(p->GetTravelBandLimits().size(), 3u);
    EXPECT_EQ(p->GetCellFlags(2, 3, 4), CRANE_CELL_DISABLED);
    ASSERT_NE(p->GetCell(1, 2, 3), nullptr);
    EXPECT_EQ(p->GetCell(1, 2, 3)->m_strBarCode, "KEEP");
    ASSERT_NE(p->GetCell(2, 5, 1), nullptr);
    EXPECT_EQ(p->GetWorkCount(), 2);
}

// A crane whose counts were changed after its cell flags were made (the count properties set
// the counts alone) is read back with flags made for its rack, not refused as damaged.
TEST_F(CraneTest, ARecordWithCellFlagsOfOtherCountsIsRead)
{
    ASSERT_TRUE(m_pCrane->AddRackPallet1(Pallet(1, 2, 3, "KEEP")));
    m_pCrane->SetBayCount(12);
    CArchive out;
    m_pCrane->Serialize(out);
    CArchive in(out.GetBuffer());
    auto crane = std::make_unique<CGLCrane>();
    CGLCrane* p = crane.get();
    ASSERT_NO_THROW(p->Serialize(in));
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    std::vector<std::unique_ptr<CObject>> loaded;
    for (CObject* o : in.GetLoadedObjects())
        loaded.emplace_back(o);
    EXPECT_EQ(p->GetCellCount(), 120);
    EXPECT_EQ(p->CountCellsInRange(0, 0, 0, 0), 119);
    EXPECT_TRUE(p->IsCellUsable(2, 12, 5));
    ASSERT_NE(p->GetCell(1, 2, 3), nullptr);
    EXPECT_EQ(p->GetCell(1, 2, 3)->m_strBarCode, "KEEP");
}

namespace
{
// A crane record of an old version (up to 26) written field by field as that version stored
// it: 2 x 10 x 5 cells, one disabled cell flag where the version has flags, the given group
// number, CraneNo and storing rule, and one queued message.
std::vector<std::uint8_t> OldCraneRecord(int v, int nGroupNo, int nCraneNo, int nRule)
{
    CGLCrane crane;
    CArchive ar;
    crane.CGLElement::Serialize(ar);
    auto i32 = [&ar](int n) { ar << static_cast<std::int32_t>(n); };
    auto f32 = [&ar](float f) { ar << f; };
    auto none = [&ar](int n)
    {
        for (int k = 0; k < n; ++k)
            ar.WriteObject(static_cast<CObject*>(nullptr));
    };
    const CElementList noList;
    i32(v);
    for (int k = 0; k < 5; ++k)
        i32(0);
    if (v < 9)
        for (int k = 0; k < 6; ++k)
            f32(0.0f);
    for (float f : {0.13f, 1.7f, 0.2f, 0.15f, 5.0f, 1.0f})
        f32(f);
    f32(0.7f); // travel speed, before the band tables
    for (float f : {0.05f, 1.2f, 1.1f, 1.0f})
        f32(f);
    f32(0.7f); // lift speed
    if (v < 9)
        for (int k = 0; k < 3; ++k)
            f32(0.0f);
    for (float f : {0.1f, 0.8f, 1.1f, 1.1f, 1.1f, 0.4f, 0.2f, 2.3f})
        f32(f);
    for (int n : {2, 10, 0, 0, 0, 0, 5})
        i32(n);
    none(5);
    ar << std::string();
    i32(0);
    i32(0);
    f32(0.275f);
    i32(0);
    none(2 * (v < 7 ? 10 * 2 : 16 * 4)); // the input and output link tables
    for (int k = 0; k < 6; ++k)
        f32(1.0f);
    i32(1);
    i32(nGroupNo);
    if (v >= 7)
    {
        i32(0);
        none(2);
        i32(2);
        i32(10);
    }
    if (v >= 8)
    {
        i32(1);
        i32(0);
        for (float f : {0.5f, 0.5f, 0.1f, 0.5f, 0.0f})
            f32(f);
        i32(1);
        i32(1);
        f32(0.0f);
        f32(0.2f);
        f32(0.0f);
    }
    if (v >= 10)
    {
        for (int k = 0; k < 6; ++k)
            f32(0.4f);
        CAccelMotion motion;
        motion.Serialize(ar);
        motion.Serialize(ar);
    }
    if (v >= 11)
    {
        f32(1.1f);
        i32(0);
        i32(0);
    }
    if (v >= 12)
    {
        i32(0);
        i32(0);
        for (float f : {1.1f, 0.01f, 0.5f})
            f32(f);
    }
    if (v >= 13)
        i32(1);
    if (v >= 14)
        ar.WriteObjectList(noList);
    if (v >= 15)
    {
        ar << std::string("A");
        i32(nCraneNo);
    }
    if (v >= 16)
    {
        std::vector<std::uint8_t> flags(100, 0);
        flags[42] = CRANE_CELL_DISABLED;
        ar.WriteCount(100);
        ar.Write(flags.data(), flags.size());
        ar.WriteObjectList(noList);
        i32(0);
    }
    if (v >= 17)
        none(1);
    if (v >= 19)
        i32(nRule);
    if (v >= 20)
    {
        i32(0);
        std::vector<float> sections = crane.GetBaySections(), levels = crane.GetLevelPositions();
        ar.ValueArray(sections);
        ar.ValueArray(levels);
    }
    if (v >= 24)
        i32(1);
    if (v >= 25)
    {
        i32(1);
        i32(0); // rack side 2 hidden
    }
    CMessage job;
    job.SetIntParam("m_nMessageType", 2);
    ar.WriteCount(1);
    ar.WriteObject(&job);
    return ar.GetBuffer();
}
} // namespace

TEST_F(CraneTest, OldRecordsReadWithTheirVersionRules)
{
    struct Case
    {
        int v;
        int nBankOffset, nFlag42, nRule, bRack2Visible;
    };
    // v6: 10 x 2 links per table; v17: stored flags cleared; v15-23: bank offset from CraneNo;
    // before v26 storing rule 2 reads as 4.
    for (const Case& c :
         {Case{6, 1, 0, 0, 1}, Case{17, 5, 0, 0, 1}, Case{20, 5, 1, 4, 1}, Case{25, 1, 1, 4, 0}})
    {
        SCOPED_TRACE(c.v);
        CArchive in(OldCraneRecord(c.v, 7, 3, 2));
        CGLCrane crane;
        crane.Serialize(in);
        std::vector<std::unique_ptr<CObject>> loaded; // what the crane did not keep
        for (CObject* o : in.GetLoadedObjects())
            if (!in.IsClaimed(o))
                loaded.emplace_back(o);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(crane.m_nGroupNo, 7);
        EXPECT_EQ(crane.GetFirstBank(), c.nBankOffset);
        int b = 0, y = 0, l = 0;
        crane.CellLocation(42, &b, &y, &l);
        EXPECT_EQ(crane.GetCellFlags(b, y, l), c.nFlag42);
        EXPECT_EQ(crane.GetStoreSearchRule(), c.nRule);
        EXPECT_EQ(crane.m_bRack2Visible, c.bRack2Visible);
        EXPECT_EQ(crane.GetCellCount(), 100);
        ASSERT_EQ(crane.GetJobQueue().size(), 1u);
        EXPECT_EQ(crane.GetJobQueue().front()->GetIntParam("m_nMessageType"), 2);
    }
}

namespace
{
// A crane record of version v written field by field as that version stored it, every plain
// field with a value of its own (numbered from 101), so a field read from another's place or
// under another version shows in what the crane keeps. The rack is 2 x 10 x 5 cells with cell
// 42 disabled, one motion band, storing rule 2 and one queued message. The element's own part
// is that of a new crane, or of the given one.
std::vector<std::uint8_t> NumberedCraneRecord(int v, CGLCrane* pElementPart = nullptr)
{
    CGLCrane crane;
    CNumberedFields w;
    CArchive& ar = w.Archive();
    (pElementPart != nullptr ? *pElementPart : crane).CGLElement::Serialize(ar);
    auto floats = [&](std::size_t nSize)
    {
        std::vector<float> a(nSize);
        for (float& f : a)
            f = static_cast<float>(w.Next()) * 0.125f;
        ar.ValueArray(a);
    };
    const CElementList noList;
    w.Value(v);
    w.Ints(4);
    w.Value(0); // reserved word
    if (v < 9)
        w.Floats(6); // colours 1 and 2
    w.Floats(6);
    if (v < 32)
        w.Floats(); // travel speed
    w.Floats(4);
    if (v < 32)
        w.Floats(); // lift speed
    if (v < 9)
        w.Floats(3); // colour 3
    w.Floats(8);
    for (int n : {2, 10})
        w.Value(n);
    w.Ints(4);
    w.Value(5);
    w.None(5);
    ar << std::string("PALLET");
    w.Value(0); // report list
    w.Value(0); // update list
    if (v >= 2)
        w.Floats();
    if (v >= 3)
        w.Ints();
    if (v >= 4)
        w.None(2 * (v < 7 ? 10 * 2 : 16 * 4));
    if (v >= 5)
    {
        w.Floats(6);
        w.Ints();
    }
    if (v >= 6)
        w.Ints();
    if (v >= 7)
    {
        w.Value(0); // input-device mode, not kept
        w.None(2);
        w.Ints(2);
    }
    if (v >= 8)
    {
        w.Ints(2);
        w.Floats(5);
        for (int n : {0, 2}) // fork extended, side: as written again since version 27
            w.Value(n);
        w.Floats(3);
    }
    if (v >= 10)
    {
        if (v < 32)
            w.Floats(6);
        CAccelMotion motion;
        motion.Serialize(ar);
        motion.Serialize(ar);
    }
    if (v >= 11)
    {
        w.Floats();
        w.Ints(2);
    }
    if (v >= 12)
    {
        w.Ints(2);
        w.Floats(3);
    }
    if (v >= 13)
        w.Ints();
    if (v >= 14)
        ar.WriteObjectList(noList);
    if (v >= 15)
    {
        ar << std::string("AREA");
        w.Value(3);
    }
    if (v >= 16)
    {
        std::vector<std::uint8_t> flags(100, 0);
        flags[42] = CRANE_CELL_DISABLED;
        ar.WriteCount(100);
        ar.Write(flags.data(), flags.size());
        ar.WriteObjectList(noList);
        w.Value(0);
    }
    if (v >= 17)
        w.None(1);
    if (v >= 19)
        w.Value(2);
    if (v >= 20)
    {
        w.Value(0);
        std::vector<float> sections = crane.GetBaySections(), levels = crane.GetLevelPositions();
        ar.ValueArray(sections);
        ar.ValueArray(levels);
    }
    if (v == 22)
    {
        w.Ints(3);
        ar.WriteObjectList(noList);
        ar.WriteObjectList(noList);
        w.Ints(4);
    }
    if (v >= 24)
        w.Ints();
    if (v >= 25)
        w.Ints(2);
    if (v >= 27)
        for (int n : {2, 0})
            w.Value(n);
    if (v >= 28)
        w.Ints(3);
    if (v >= 29)
        w.Ints(2);
    if (v >= 30)
        w.Ints(2);
    if (v == 31)
        w.Floats(6);
    if (v >= 32)
    {
        for (int k = 0; k < 24; ++k)
            floats(1);
        floats(2);
        floats(2);
        w.Value(0);
        w.Value(1);
        for (int k = 0; k < 4; ++k)
            floats(1);
    }
    if (v >= 33)
        w.Ints();
    if (v >= 34)
        w.Ints();
    if (v >= 35)
        w.Floats(2);
    if (v >= 36)
        w.Ints();
    if (v >= 37)
        w.None(2);
    if (v >= 38)
        w.Ints();
    if (v >= 39)
    {
        CTimer timer;
        timer.Serialize(ar);
        ar << static_cast<double>(w.Next()) * 0.25;
        CRoundRobinList cursor;
        cursor.Serialize(ar);
        w.Ints();
        ar << std::string("DEST");
    }
    CMessage job;
    job.SetIntParam("m_nMessageType", 2);
    ar.WriteCount(1);
    ar.WriteObject(&job);
    return ar.GetBuffer();
}
} // namespace

// Every version the crane reads, each field with a value of its own: what the crane keeps of it
// is pinned by the fingerprint of the record it writes again, and a record of its own version
// is written back byte for byte.
TEST_F(CraneTest, EveryVersionOfTheRecordReadsAsItAlwaysDid)
{
    // By version, from 1, three to a line.
    const std::uint64_t aDigests[] = {
        2987050824362293999ull,  8143561156382202248ull,  14278105901099104751ull,
        14278105901099104751ull, 3824952434663894531ull,  14014238509465755864ull,
        11456480029416462205ull, 10820618984752263437ull, 17585551625839986205ull,
        15407607356862252319ull, 14092877275854221028ull, 13336494385762079782ull,
        4225043702979665730ull,  4225043702979665730ull,  17867090277380124715ull,
        17867090277380124715ull, 17867090277380124715ull, 4511331847138719500ull,
        731926162653100448ull,   4343325819772055302ull,  4343325819772055302ull,
        4343325819772055302ull,  4343325819772055302ull,  8663369717987048271ull,
        15976415144328204154ull, 13986464482637882984ull, 13986464482637882984ull,
        6511724301963017696ull,  4896683113960529559ull,  15098708870961255095ull,
        9106550947812155763ull,  16701331703601027078ull, 11019835346405104606ull,
        12864932869816963462ull, 17626298324333295781ull, 4590762845969541977ull,
        4590762845969541977ull,  2360508872876777125ull,  6624120817677418723ull,
    };
    static_assert(std::size(aDigests) == 39);
    for (int v = 1; v <= 39; ++v)
    {
        SCOPED_TRACE(v);
        const std::vector<std::uint8_t> bytes = NumberedCraneRecord(v);
        CArchive in(bytes);
        CGLCrane crane;
        crane.Serialize(in);
        std::vector<std::unique_ptr<CObject>> loaded;
        for (CObject* o : in.GetLoadedObjects())
            if (!in.IsClaimed(o))
                loaded.emplace_back(o);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        CArchive out;
        crane.Serialize(out);
        if (v == 39)
        {
            EXPECT_EQ(out.GetBuffer(), bytes);
        }
        EXPECT_EQ(RecordDigest(out.GetBuffer()), aDigests[v - 1]);
    }
}

// Fields an old record lacks are filled as its version asks. The numbered record gives each
// stored float (n x 0.125, n from 101) a place: colours stored blue, green, red, the speeds of
// band 0 after the positions, the first level at a quarter of the cell height, band 0 of the
// braking and slow-end values lift first, and the slow start made from the braking before 31.
TEST_F(CraneTest, OldRecordsFillTheFieldsTheyLackByTheirVersionRules)
{
    auto read = [](int v, CGLCrane& crane)
    {
        CArchive in(NumberedCraneRecord(v));
        crane.Serialize(in);
        std::vector<std::unique_ptr<CObject>> loaded;
        for (CObject* o : in.GetLoadedObjects())
            if (!in.IsClaimed(o))
                loaded.emplace_back(o);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
    };
    constexpr float k = 0.125f;
    {
        SCOPED_TRACE(1);
        CGLCrane crane;
        read(1, crane);
        EXPECT_EQ(std::vector<float>({crane.GetColor1R(), crane.GetColor1G(), crane.GetColor1B()}),
                  std::vector<float>({107 * k, 106 * k, 105 * k}));
        EXPECT_EQ(std::vector<float>({crane.GetColor3R(), crane.GetColor3G(), crane.GetColor3B()}),
                  std::vector<float>({125 * k, 124 * k, 123 * k}));
        EXPECT_FLOAT_EQ(crane.m_fTravelPosition, 116 * k);
        EXPECT_FLOAT_EQ(crane.ProfileArray(1, 0, 0)[0], 117 * k);
        EXPECT_FLOAT_EQ(crane.m_fLiftPosition, 121 * k);
        EXPECT_FLOAT_EQ(crane.ProfileArray(0, 0, 0)[0], 122 * k);
        EXPECT_FLOAT_EQ(crane.GetRackCellHeight(), 128 * k);
        EXPECT_FLOAT_EQ(crane.m_fRack1stLevelHeight, 128 * k * 0.25f);
    }
    // Values: 1 acceleration, 2 slow-start length, 3 slow-start time, 4 braking, 5 slow-end
    // length, 6 slow-end time; axis 0 lift, 1 travel.
    for (int v : {30, 31})
    {
        SCOPED_TRACE(v);
        CGLCrane crane;
        read(v, crane);
        auto band0 = [&](int nAxis, int nValue) { return crane.ProfileArray(nAxis, 0, nValue)[0]; };
        const float fFirst = band0(0, 4);
        int i = 0;
        for (auto [nAxis, nValue] : {std::pair{0, 4}, {0, 6}, {0, 5}, {1, 4}, {1, 6}, {1, 5}})
            EXPECT_FLOAT_EQ(band0(nAxis, nValue), fFirst + k * i++) << nAxis << " " << nValue;
        if (v == 30)
            for (int nAxis = 0; nAxis < 2; ++nAxis)
            {
                EXPECT_FLOAT_EQ(band0(nAxis, 1), band0(nAxis, 4));
                EXPECT_EQ(band0(nAxis, 2), 0.0f);
                EXPECT_EQ(band0(nAxis, 3), 0.0f);
            }
        else
        {
            const float fStart = band0(1, 1);
            EXPECT_GT(fStart, fFirst);
            i = 0;
            for (auto [nAxis, nValue] : {std::pair{1, 1}, {1, 3}, {1, 2}, {0, 1}, {0, 3}, {0, 2}})
                EXPECT_FLOAT_EQ(band0(nAxis, nValue), fStart + k * i++) << nAxis << " " << nValue;
        }
    }
}

// A crane saved before it had a pallet draw mode drew its stored pallets while its PalletVisible
// switch was on: reopened, its pallets draw themselves (mode 1) with the switch on and are not
// drawn (mode 0) with it off, whether the crane itself was shown or hidden.
TEST_F(CraneTest, AnOldRecordDrawsItsPalletsAsItsPalletVisibleSwitchSaid)
{
    struct Case
    {
        int v, nPalletVisible, bVisible, nDrawMode;
    };
    for (const Case& c :
         {Case{37, 1, 1, 1}, Case{37, 0, 1, 0}, Case{37, 1, 0, 1}, Case{20, 0, 0, 0}})
    {
        SCOPED_TRACE(::testing::Message() << c.v << " " << c.nPalletVisible << " " << c.bVisible);
        CGLCrane saved;
        saved.SetShowMark1(c.nPalletVisible);
        saved.SetVisible(c.bVisible);
        CArchive in(NumberedCraneRecord(c.v, &saved));
        CGLCrane crane;
        crane.Serialize(in);
        std::vector<std::unique_ptr<CObject>> loaded;
        for (CObject* o : in.GetLoadedObjects())
            if (!in.IsClaimed(o))
                loaded.emplace_back(o);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(crane.m_nPalletDrawMode, c.nDrawMode);

        // Saved again, the crane keeps the mode it was given.
        CArchive out;
        crane.Serialize(out);
        CArchive again(out.GetBuffer());
        CGLCrane reread;
        reread.Serialize(again);
        std::vector<std::unique_ptr<CObject>> loadedAgain;
        for (CObject* o : again.GetLoadedObjects())
            if (!again.IsClaimed(o))
                loadedAgain.emplace_back(o);
        EXPECT_EQ(reread.m_nPalletDrawMode, c.nDrawMode);
    }
}

// A stock row tells the kind of pallet it was read from: "2" for a pallet, "0" for a pallet of
// loose goods; the bank is counted from the crane's first bank.
TEST_F(CraneTest, StockRowsNameThePalletKindOfTheirCell)
{
    m_pCrane->SetJobArea("AREA");
    m_pCrane->SetFirstBank(3);
    struct SCase
    {
        bool bLoose;
        int nBank, nBay, nLevel;
        const char *pszBank, *pszBay, *pszLevel, *pszKind;
    };
    for (const SCase& c : {SCase{false, 1, 2, 3, "03", "02", "03", "2"},
                           SCase{true, 2, 7, 1, "04", "07", "01", "0"}})
    {
        SCOPED_TRACE(c.pszKind);
        m_pCrane->ClearRack();
        CGLElement* pPallet = nullptr;
        if (!c.bLoose)
            pPallet = m_doc.CreatePallet();
        else
        {
            pPallet = new CGLPalletOfBara;
            pPallet->m_nId = m_doc.NewElementName("PALLET_", pPallet->m_strName);
            pPallet->SetDocument(&m_doc);
            m_doc.AddElement(pPallet, true);
        }
        pPallet->SetLocation(c.nBank, c.nBay, c.nLevel);
        pPallet->m_strBarCode = "BC";
        pPallet->m_strDestination = "DEST";
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
        ASSERT_NE(pCarton, nullptr);
        pCarton->SetProductCode("D");
        pCarton->SetQuantity(4);
        ASSERT_NE(pPallet->AddBox(pCarton), 0);
        ASSERT_TRUE(c.nBank == 1 ? m_pCrane->AddRackPallet1(pPallet)
                                 : m_pCrane->AddRackPallet2(pPallet));
        std::vector<std::vector<std::string>> rows;
        ASSERT_TRUE(m_pCrane->CollectLoadRecords(rows));
        ASSERT_EQ(rows.size(), 1u);
        ASSERT_GE(rows[0].size(), 13u);
        EXPECT_EQ(rows[0][3], "AREA");
        EXPECT_EQ(rows[0][4], c.pszBank);
        EXPECT_EQ(rows[0][5], c.pszBay);
        EXPECT_EQ(rows[0][6], c.pszLevel);
        EXPECT_EQ(rows[0][8], "BC");
        EXPECT_EQ(rows[0][9], "DEST");
        EXPECT_EQ(rows[0][12], c.pszKind);
    }
}

TEST_F(CraneTest, StockRowsGroupLocationsAndProperties)
{
    m_pCrane->SetJobArea("AREA");
    m_pCrane->SetFirstBank(3);
    CGLElement* pPallet = Pallet(2, 4, 5, "PB");
    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
    pCarton->SetProductCode("D");
    pCarton->SetQuantity(4);
    pPallet->AddBox(pCarton);
    pPallet->SetLoadText2("G1");
    ASSERT_TRUE(m_pCrane->AddRackPallet2(pPallet));
    CGLElement* pOther = Pallet(1, 2, 1);
    pOther->SetLoadText2("G1");
    ASSERT_TRUE(m_pCrane->AddRackPallet1(pOther));

    std::vector<std::vector<std::string>> rows;
    EXPECT_TRUE(m_pCrane->CollectLoadRecords(rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::vector<std::string>(rows[0].begin() + 3, rows[0].begin() + 9),
              (std::vector<std::string>{"AREA", "04", "04", "05", "", "PB"}));
    EXPECT_EQ(rows[0][12], "2");
    std::vector<std::string> list;
    m_pCrane->ListGroupLocations("G1", list);
    EXPECT_EQ(list, (std::vector<std::string>{"01-02-01", "02-04-05"}));

    // The class list ends with the crane's own values; the profile values are those of the
    // band being edited.
    CPropertyList props;
    m_pCrane->AddClassProperties(props);
    std::vector<std::string> names;
    for (CGLElementParamProperty* p : props)
        names.push_back(p->GetName());
    const std::vector<std::string> tail = {"VAcceleration", "VSlowTime", "VSlowLength",
                                           "HAcceleration", "HSlowTime", "HSlowLength",
                                           "JobArea",       "CraneNo"};
    ASSERT_GE(names.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(names.end() - 8, names.end()), tail);
    m_pCrane->SetMotionBandCount(2, 1);
    m_pCrane->m_nEditProfileIndex = 1;
    props.GetAt(props.Find("HSlowTime"))->FromString(m_pCrane, "0.9", "");
    EXPECT_FLOAT_EQ(m_pCrane->ProfileArray(1, 0, 6)[1], 0.9f);
    EXPECT_FLOAT_EQ(m_pCrane->ProfileArray(1, 0, 6)[0], 1.0f);
    DeletePropertyList(props);

    m_pCrane->GetStandardProperties(props);
    names.clear();
    for (CGLElementParamProperty* p : props)
        names.push_back(p->GetName());
    EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
              (std::vector<std::string>{"PalletVisible", "Rack1Visible", "Rack2Visible"}));
    for (const char* psz : {"Dimention-CraneArm", "Color5", "ArmSpeed", "Location", "Form3"})
        EXPECT_NE(std::find(names.begin(), names.end(), psz), names.end()) << psz;
    EXPECT_EQ(std::find(names.begin(), names.end(), "BarCode"), names.end());
    DeletePropertyList(props);
}

// The stock count of a product goes over the pallets of both rack sides that no job has
// reserved and that match the destination (none given: any) and the route; each location is
// listed once, under the crane's area and its banks counted from the first bank.
TEST_F(CraneTest, ProductCountsSkipReservedPalletsAndFollowDestinationAndRoute)
{
    m_pCrane->SetJobArea("W");
    m_pCrane->SetFirstBank(3);
    auto pallet = [this](int nBank, int nBay, const std::string& strProduct, int nPieces,
                         const std::string& strDestination, const std::string& strRoute)
    {
        CGLElement* p = Pallet(nBank, nBay, 1);
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
        pCarton->SetProductCode(strProduct);
        pCarton->SetQuantity(nPieces);
        p->AddBox(pCarton);
        p->SetDestination(strDestination);
        p->SetRoute(strRoute);
        EXPECT_TRUE(nBank == 1 ? m_pCrane->AddRackPallet1(p) : m_pCrane->AddRackPallet2(p));
        return p;
    };
    pallet(1, 1, "D", 4, "D1", "");
    pallet(2, 2, "D", 5, "D2", "R");
    CGLElement* pReserved = pallet(2, 3, "D", 6, "D1", "");
    pReserved->SetFlagWord(0, pReserved->GetFlagWord(0) | CRANE_PALLET_RESERVED);
    pallet(1, 4, "E", 2, "D1", "");
    struct Case
    {
        std::string strDestination, strRoute;
        std::vector<std::string> before;
        int nCount;
        std::vector<std::string> after;
    };
    const std::vector<Case> cases = {
        {"", "", {}, 4, {"W-03-01-01"}},
        {"D1", "", {}, 4, {"W-03-01-01"}},
        {"D1", "", {"W-03-01-01"}, 4, {"W-03-01-01"}},
        {"D2", "", {}, 0, {}},
        {"", "R", {}, 5, {"W-04-02-01"}},
        {"D2", "R", {"X"}, 5, {"X", "W-04-02-01"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.strDestination + "/" + c.strRoute);
        std::vector<std::string> list = c.before;
        EXPECT_EQ(m_pCrane->CountProductInRacks("D", c.strDestination, c.strRoute, list), c.nCount);
        EXPECT_EQ(list, c.after);
    }
}

// Cells disabled before the aisle is rebuilt with other counts are disabled again at the same
// bank, bay and level; reservations are not carried over.
TEST_F(CraneTest, DisabledCellsOutlastAnAisleRebuildWithOtherCounts)
{
    m_pCrane->SetCellMarks(1, 2, 3, CRANE_CELL_DISABLED);
    m_pCrane->SetCellMarks(2, 10, 5, CRANE_CELL_DISABLED);
    m_pCrane->SetStoringReserved(1, 4, 1, 1);
    m_pCrane->CollectDisabledCells();
    m_pCrane->SetBayCount(12);
    m_pCrane->SetLevelCount(6);
    m_pCrane->RebuildForAisle();
    ASSERT_EQ(m_pCrane->GetCellCount(), 2 * 12 * 6);
    EXPECT_EQ(m_pCrane->GetCellFlags(1, 2, 3), CRANE_CELL_DISABLED);
    EXPECT_EQ(m_pCrane->GetCellFlags(2, 10, 5), CRANE_CELL_DISABLED);
    EXPECT_EQ(m_pCrane->GetCellFlags(1, 4, 1), 0);
    EXPECT_EQ(m_pCrane->CountCellsInRange(0, 0, 0, 0), 2 * 12 * 6 - 2);
    EXPECT_EQ(m_pCrane->GetLevelPositions().size(), 7u);
}

// Pallets come and go, cells are disabled and reserved and the cell tables are rebuilt in a rack
// whose rows span more than one word of bays; after every change the storing search of each
// ordered rule answers the first usable empty cell of its walk, and the random rule the cell its
// walk draws with the same single draw, over the whole rack and with a given bank, bay or level.
TEST_F(CraneTest, StoringRulesAnswerTheCellOfTheirWalkAfterEveryChange)
{
    constexpr int kBanks = 2, kBays = 70, kLevels = 3;
    m_pCrane->SetBankCount(kBanks);
    m_pCrane->SetBayCount(kBays);
    m_pCrane->SetLevelCount(kLevels);
    m_pCrane->RestoreDisabledCells();
    m_pCrane->RebuildCells();
    // The loops of each rule, outermost first: 0 bank, 1 bay, 2 level.
    auto walk = [&](int nRule, const std::vector<int>& given)
    {
        static const int kOrders[4][3] = {{0, 2, 1}, {2, 1, 0}, {0, 1, 2}, {1, 2, 0}};
        const int* order = kOrders[nRule >= 0 && nRule <= 3 ? nRule : 0];
        const int counts[3] = {kBanks, kBays, kLevels};
        auto lo = [&](int a) { return given[a] != 0 ? given[a] : 1; };
        auto hi = [&](int a) { return given[a] != 0 ? given[a] : counts[a]; };
        std::vector<std::vector<int>> free;
        int c[3];
        for (c[order[0]] = lo(order[0]); c[order[0]] <= hi(order[0]); ++c[order[0]])
            for (c[order[1]] = lo(order[1]); c[order[1]] <= hi(order[1]); ++c[order[1]])
                for (c[order[2]] = lo(order[2]); c[order[2]] <= hi(order[2]); ++c[order[2]])
                    if (m_pCrane->IsCellUsable(c[0], c[1], c[2]) &&
                        m_pCrane->GetCell(c[0], c[1], c[2]) == nullptr)
                        free.push_back({c[0], c[1], c[2]});
        if (free.empty())
            return std::vector<int>{0, 0, 0};
        if (nRule != 4)
            return free.front();
        // The random rule (in rule 0's order) takes the cell an even draw of 0..32767 names.
        const int nCount = static_cast<int>(free.size());
        const int nPick = std::min(
            static_cast<int>(static_cast<double>(qrand::Next()) / qrand::RAND_MAXIMUM * nCount),
            nCount - 1);
        return free[static_cast<std::size_t>(nPick)];
    };
    std::mt19937 random(5u);
    auto pick = [&](int nCount) { return static_cast<int>(random() % nCount) + 1; };
    for (int nChange = 0; nChange < 900; ++nChange)
    {
        const unsigned nOp = random() % 100;
        const int b = pick(kBanks), y = pick(kBays), l = pick(kLevels);
        if (nOp < 55)
        {
            // Mostly in rule 0's order, so that rows fill up.
            m_pCrane->SetStoreSearchRule(nOp < 40 ? 0 : pick(4) - 1);
            m_pCrane->AddRackPallet(Pallet(0, 0, 0), b, 0, 0);
        }
        else if (nOp < 80)
            m_pCrane->TakePalletOut(b, y, l);
        else if (nOp < 88)
            m_pCrane->SetCellMarks(b, y, l, random() % 2 == 0 ? 0 : CRANE_CELL_DISABLED);
        else if (nOp < 94)
            m_pCrane->SetStoringReserved(b, y, l, m_pCrane->GetCellFlags(b, y, l) & 2 ? 0 : 1);
        else if (nOp < 98)
            m_pCrane->SetRetrievalReserved(b, y, l, m_pCrane->GetCellFlags(b, y, l) & 4 ? 0 : 1);
        else
            m_pCrane->RebuildCells();
        if (nChange == 300)
            m_pCrane->ClearRack();
        const std::vector<std::vector<int>> givens = {{0, 0, 0}, {b, 0, 0}, {0, y, 0},
                                                      {0, 0, l}, {b, 0, l}, {0, y, l}};
        for (int nRule : {0, 1, 2, 3, 4, 7})
            for (const std::vector<int>& given : givens)
            {
                m_pCrane->SetStoreSearchRule(nRule);
                const auto nSeed = static_cast<unsigned>(nChange + 1);
                qrand::Seed(nSeed);
                std::vector<int> got = given;
                if (!m_pCrane->FindFreeCell(&got[0], &got[1], &got[2]))
                    got = {0, 0, 0};
                const int nNextDraw = qrand::Next();
                qrand::Seed(nSeed);
                ASSERT_EQ(got, walk(nRule, given))
                    << "change " << nChange << " rule " << nRule << " given " << given[0] << ","
                    << given[1] << "," << given[2];
                EXPECT_EQ(nNextDraw, qrand::Next()) << "change " << nChange << " rule " << nRule;
            }
    }
    // The rack ended well filled: full rows were passed over on the way.
    EXPECT_GT(m_pCrane->CountCellsInRange(0, 0, 0, 1), kBanks * kBays * kLevels / 2);
}

// Pallets cleared from the rack by the crane's command live on for their undo step only. When
// the crane is reset in a run started without clearing the history (the planning system's), the
// step goes and the pallets are deleted at the end of the step, not left to nobody; the close
// finds nothing more to delete.
TEST_F(CraneTest, PalletsClearedFromTheRackGoWhenTheCraneIsResetInARun)
{
    bool aGone[2] = {false, false};
    for (int i = 0; i < 2; ++i)
    {
        auto* p = new CWatched<CGLPallet>(&aGone[i]);
        int nId = 0;
        p->m_strName = m_doc.NewElementName("PALLET_", &nId);
        p->m_nId = nId;
        m_doc.AddElement(p, true);
        p->m_nBank = 1;
        p->m_nBay = i + 1;
        p->m_nLevel = 1;
        ASSERT_TRUE(m_pCrane->AddRackPallet1(p));
    }
    auto* pClear = new CMessage;
    pClear->SetCommand("ClearPalletFromRack");
    m_pCrane->ExecuteCommand(pClear);
    EXPECT_EQ(m_pCrane->GetWorkCount(), 0);
    EXPECT_FALSE(aGone[0] || aGone[1]); // the step can bring them back
    ASSERT_TRUE(m_doc.CanUndo());

    m_doc.SetFixedStepMode(true);
    m_doc.SetFixedStep(0.1);
    m_doc.StartSimulation();
    m_pCrane->ResetForRun();
    m_doc.SimulationStep();
    EXPECT_TRUE(aGone[0] && aGone[1]);
    m_doc.StopSimulation(1, 0);
}

// The crane's input-device mode, stored in its record, is handed on reading to the input
// sections of its input link table: with it set, a load entering such a section keeps the
// destination it brought (its second text) instead of becoming a storing job for the crane.
TEST_F(CraneTest, ReadRecordHandsTheInputDeviceModeToTheLinkedInputSections)
{
    struct Case
    {
        int nMode;
        bool bKeepsItsText;
        std::size_t nJobs;
    };
    for (const Case& c : {Case{0, false, 1u}, Case{1, true, 0u}})
    {
        SCOPED_TRACE(c.nMode);
        CQoremuDoc built;
        CGLCrane* pCrane = AddCrane(built, "CRANE_00001");
        auto* pSection = new CGLInputSection(1.0f, 0.0f, 0.0f, "INPUT_00001", 900, &built, pCrane);
        built.AddElement(pSection, true);
        pCrane->m_InputLinks[0][0] = pSection;
        pCrane->m_nInputDeviceMode = c.nMode;
        CQoremuDoc doc;
        std::string strError;
        ASSERT_TRUE(ReadBackModel(built, doc, strError)) << strError;
        auto* pRead = FirstElementOf<CGLInputSection>(doc);
        auto* pReadCrane = FirstElementOf<CGLCrane>(doc);
        ASSERT_NE(pRead, nullptr);
        ASSERT_NE(pReadCrane, nullptr);
        EXPECT_EQ(pReadCrane->m_nInputDeviceMode, c.nMode);
        auto* pLoad = dynamic_cast<CGLBox*>(doc.CreateBox());
        ASSERT_NE(pLoad, nullptr);
        pLoad->SetPendingDestination("OUT7");
        const std::string strBefore = pLoad->GetDestination();
        ASSERT_EQ(pRead->AddBox(pLoad), 1);
        EXPECT_EQ(pLoad->GetDestination(), c.bKeepsItsText ? "OUT7" : strBefore);
        EXPECT_EQ(pReadCrane->GetJobQueue().size(), c.nJobs);
    }
}

// A storing job waits at its entry with the fork in; saved and opened again there, the crane's
// fork still goes out toward the side its entry stands on when the entry offers the load.
TEST(CraneReopened, AStoringJobWaitingAtItsEntryReachesTowardItAfterAReopen)
{
    for (const float fEntryX : {1.3f, -1.2f})
    {
        SCOPED_TRACE(fEntryX);
        CQoremuDoc built;
        CGLCrane* pCrane = AddCrane(built, "SC1");
        pCrane->SetTrackMode(1);
        auto* pEntry = new CGLIOSection2;
        pEntry->m_strName = "IN";
        pEntry->SetDirection(0);
        built.AddElement(pEntry, true);
        ASSERT_TRUE(pCrane->AttachIOSection(pEntry));
        pEntry->SetLocalX(fEntryX);
        auto* pJob = new CMessage;
        pJob->SetIntParam("m_nMessageType", 2);
        pJob->SetStringParam("m_strDestinationElementName", "IN");
        pJob->SetFloatParam("m_fYDestination", 1.0f);
        pCrane->ReceiveTransportInstruction(pJob);
        for (int i = 0; i < 2000 && pCrane->IsReadyForLoad() == 0; ++i)
            pCrane->TransferStep(0.05f, 0, nullptr);
        ASSERT_EQ(pCrane->IsReadyForLoad(), 1);
        CQoremuDoc doc;
        std::string strError;
        ASSERT_TRUE(ReadBackModel(built, doc, strError)) << strError;
        auto* pRead = FirstElementOf<CGLCrane>(doc);
        ASSERT_NE(pRead, nullptr);
        ASSERT_EQ(pRead->GetCraneMode(), 5);
        CGLElement* pLoad = doc.CreatePallet();
        EXPECT_EQ(pRead->AddLoad(pLoad), 0); // the fork goes out for it first
        pRead->TransferStep(0.05f, 0, nullptr);
        EXPECT_EQ(pRead->GetForkState(), 2);
        EXPECT_EQ(pRead->GetForkPosition() > 0.0f, fEntryX > 0.0f);
        EXPECT_NE(pRead->GetForkPosition(), 0.0f);
        doc.RemoveElement(pLoad, 0);
    }
}

// Counts typed into the properties are bounded as a record's are: a search walks every cell the
// counts name, and a rack of two thousand million bays took minutes to find no pallet.
TEST_F(CraneTest, CountsTypedIntoThePropertiesAreBoundedAsARecordsAre)
{
    struct SCase
    {
        const char *pszName, *pszValue;
        int nBanks, nBays, nLevels;
    };
    for (const SCase& c :
         {SCase{"BayCount", "2000000000", 2, 10000, 5},
          SCase{"LevelCount", "10000", 2, 10000, 5}, // 200 million cells: kept
          SCase{"LevelCount", "200", 2, 10000, 200}, SCase{"BankCount", "-3", 0, 10000, 200},
          SCase{"BankCount", "4", 0, 10000, 200}, // 8 million cells: kept
          SCase{"BankCount", "1", 1, 10000, 200}})
    {
        SCOPED_TRACE(testing::Message() << c.pszName << "=" << c.pszValue);
        CGLElementParamProperty* p = FindPropertyByName(m_pCrane, c.pszName);
        ASSERT_NE(p, nullptr);
        p->FromString(m_pCrane, c.pszValue, "");
        EXPECT_EQ(std::vector<int>({m_pCrane->GetBankCount(), m_pCrane->GetBayCount(),
                                    m_pCrane->GetLevelCount()}),
                  std::vector<int>({c.nBanks, c.nBays, c.nLevels}));
    }
    int b = 0, y = 0, l = 0;
    EXPECT_FALSE(m_pCrane->FindPalletCell(&b, &y, &l));
}

// A model saved while a crane shows its location-edit boxes reopens without them (the cell
// table is rebuilt, which hides them), and a document closed while they show closes cleanly:
// both crashed.
TEST(CraneReopened, AModelSavedWithTheEditBoxesShownReopensAndClosesWithoutThem)
{
    auto editBoxes = [](CQoremuDoc& doc)
    {
        int n = 0;
        for (CGLElement* p : doc.GetElements())
            n += dynamic_cast<CGLEditLocationBox*>(p) != nullptr ? 1 : 0;
        return n;
    };
    const std::function<CGLCrane*()> makers[] = {[] { return new CGLCrane; },
                                                 [] { return new CGLMultiCrane; },
                                                 [] { return new CGLZephMultiCrane; }};
    for (const auto& make : makers)
    {
        CArchive out;
        std::size_t nBoxes = 0;
        {
            CQoremuDoc built;
            CGLCrane* pCrane = make();
            SCOPED_TRACE(pCrane->GetRuntimeClass()->m_lpszClassName);
            pCrane->m_strName = "SC1";
            pCrane->SetDocument(&built);
            built.AddElement(pCrane, true);
            pCrane->SetCellMarks(1, 2, 3, CRANE_CELL_DISABLED);
            pCrane->CreateEditLocationBoxes(1);
            nBoxes = pCrane->GetChildList().size();
            ASSERT_GT(nBoxes, 0u);
            ASSERT_EQ(static_cast<std::size_t>(editBoxes(built)), nBoxes);
            built.WriteModel(out);
        } // closed with the boxes shown
        CQoremuDoc doc;
        CArchive in(out.GetBuffer());
        std::string strError;
        ASSERT_TRUE(doc.ReadModel(in, &strError)) << strError;
        auto* pRead = FirstElementOf<CGLCrane>(doc);
        ASSERT_NE(pRead, nullptr);
        SCOPED_TRACE(pRead->GetRuntimeClass()->m_lpszClassName);
        EXPECT_EQ(pRead->GetShowEditBoxes(), 0);
        EXPECT_TRUE(pRead->GetChildList().empty());
        EXPECT_EQ(pRead->GetCellFlags(1, 2, 3) & CRANE_CELL_DISABLED, CRANE_CELL_DISABLED);
        EXPECT_EQ(editBoxes(doc), 0);
        // Shown again, they are made anew.
        pRead->CreateEditLocationBoxes(1);
        EXPECT_EQ(static_cast<std::size_t>(editBoxes(doc)), nBoxes);
    }
}

// A pallet joins the rack side of the bank it is stored in, whichever side it was added to: a
// pallet added to side 2 without a location gets the storing rule's first cell, in bank 1, and
// one whose cell is closed may be moved to the other bank. It stayed on the side it was added
// to, drawn and counted there.
TEST_F(CraneTest, APalletJoinsTheRackSideOfItsBank)
{
    struct SCase
    {
        const char* pszCommand;
        int nRule;
        int nBank, nBay, nLevel; // given with the command; 0 none
        int nAtBank, nAtBay, nAtLevel;
    };
    const SCase aCases[] = {
        {"AddPalletToRack2", 0, 0, 0, 0, 1, 2, 1}, // 1-1-1 is closed
        {"AddPalletToRack1", 0, 2, 3, 2, 2, 3, 2},
        {"AddPalletToRack1", 1, 1, 1, 1, 2, 1, 1}, // its cell closed: level, bay, bank
        {"AddPalletToRack2", 0, 2, 4, 1, 2, 4, 1},
    };
    m_pCrane->SetCellMarks(1, 1, 1, CRANE_CELL_DISABLED);
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.pszCommand << " " << c.nBank << "-" << c.nBay << "-"
                                        << c.nLevel << " rule " << c.nRule);
        m_pCrane->SetStoreSearchRule(c.nRule);
        auto* pMessage = new CMessage;
        pMessage->SetCommand(c.pszCommand);
        if (c.nBank != 0)
        {
            pMessage->SetIntParam("Bank", c.nBank);
            pMessage->SetIntParam("Bay", c.nBay);
            pMessage->SetIntParam("Level", c.nLevel);
        }
        m_pCrane->ExecuteCommand(pMessage);
        const CGLElement* pPallet = m_pCrane->GetCell(c.nAtBank, c.nAtBay, c.nAtLevel);
        ASSERT_NE(pPallet, nullptr);
        EXPECT_EQ(pPallet->m_nBank, c.nAtBank);
        EXPECT_EQ(m_pCrane->CountRackPallets(c.nAtBank == 1 ? 1 : 2), 1);
        EXPECT_EQ(m_pCrane->CountRackPallets(c.nAtBank == 1 ? 2 : 1), 0);
        m_pCrane->ClearRack();
        ASSERT_EQ(m_pCrane->GetWorkCount(), 0);
    }
}

// A pallet already stored, on either side, is refused when it is added again to either side:
// it stays in its one cell and is listed once. Added again to the side it was given to, a pallet
// of the other bank was moved to a second cell and listed twice.
TEST_F(CraneTest, AStoredPalletAddedAgainIsRefused)
{
    struct SCase
    {
        int nBank;
        bool bFirstToSide1, bAgainToSide1;
    };
    const SCase aCases[] = {
        {2, true, true}, {1, false, false}, {2, true, false}, {1, true, false}, {2, false, true}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message()
                     << "bank " << c.nBank << " first to side " << (c.bFirstToSide1 ? 1 : 2)
                     << ", again to side " << (c.bAgainToSide1 ? 1 : 2));
        CGLElement* p = Pallet(c.nBank, 3, 2);
        auto add = [&](bool bSide1)
        { return bSide1 ? m_pCrane->AddPalletToRack1(p) : m_pCrane->AddPalletToRack2(p); };
        ASSERT_TRUE(add(c.bFirstToSide1));
        EXPECT_FALSE(add(c.bAgainToSide1));
        EXPECT_EQ(m_pCrane->GetWorkCount(), 1);
        EXPECT_EQ(m_pCrane->CountCellsInRange(0, 0, 0, 1), 1);
        EXPECT_EQ(std::vector<int>({p->m_nBank, p->m_nBay, p->m_nLevel}),
                  std::vector<int>({c.nBank, 3, 2}));
        EXPECT_EQ(m_pCrane->GetCell(c.nBank, 3, 2), p);
        m_pCrane->ClearRack();
        ASSERT_EQ(m_pCrane->GetWorkCount(), 0);
    }
}

// A model saved with a pallet listed on the rack side of the other bank (cranes kept a pallet
// on the side it was added to, wherever the storing search put it) reopens with the pallet in
// the cell its location names and on its bank's side. It stood in its side's bank instead, and
// the storing search offered its own cell to the next pallet.
TEST(CraneReopened, APalletListedOnTheOtherSideStandsInTheCellItsLocationNames)
{
    struct SCase
    {
        int nBank, nBay, nLevel;
        int nListedOn;
    };
    const SCase aCases[] = {{1, 1, 1, 2}, {2, 3, 2, 1}, {1, 4, 5, 2}, {1, 2, 1, 1}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.nBank << "-" << c.nBay << "-" << c.nLevel
                                        << " listed on side " << c.nListedOn);
        CArchive out;
        {
            CQoremuDoc built;
            CGLCrane* pCrane = AddCrane(built, "SC1");
            auto* pMessage = new CMessage;
            pMessage->SetCommand("AddPalletToRack1");
            pMessage->SetIntParam("Bank", c.nBank);
            pMessage->SetIntParam("Bay", c.nBay);
            pMessage->SetIntParam("Level", c.nLevel);
            pCrane->ExecuteCommand(pMessage);
            ASSERT_EQ(pCrane->GetWorkCount(), 1);
            // Listed as such a crane kept it.
            CElementList all = pCrane->m_WorkList;
            all.insert(all.end(), pCrane->m_WorkList2.begin(), pCrane->m_WorkList2.end());
            pCrane->m_WorkList.clear();
            pCrane->m_WorkList2.clear();
            (c.nListedOn == 1 ? pCrane->m_WorkList : pCrane->m_WorkList2) = all;
            built.WriteModel(out);
        }
        CQoremuDoc doc;
        CArchive in(out.GetBuffer());
        std::string strError;
        ASSERT_TRUE(doc.ReadModel(in, &strError)) << strError;
        auto* pRead = FirstElementOf<CGLCrane>(doc);
        ASSERT_NE(pRead, nullptr);
        ASSERT_EQ(pRead->GetWorkCount(), 1);
        const int nSide = c.nBank == 1 ? 1 : 2;
        ASSERT_EQ(pRead->CountRackPallets(nSide), 1);
        const CGLElement* pPallet = (nSide == 1 ? pRead->m_WorkList : pRead->m_WorkList2)[0];
        EXPECT_EQ(std::vector<int>({pPallet->m_nBank, pPallet->m_nBay, pPallet->m_nLevel}),
                  std::vector<int>({c.nBank, c.nBay, c.nLevel}));
        EXPECT_EQ(pRead->GetCell(c.nBank, c.nBay, c.nLevel), pPallet);
        EXPECT_EQ(pRead->CountCellsInRange(0, 0, 0, 1), 1);
        // The next pallet is stored elsewhere, and a retrieval finds this one where it stands.
        int b = 0, y = 0, l = 0;
        ASSERT_TRUE(pRead->FindFreeCell(&b, &y, &l));
        EXPECT_NE(std::vector<int>({b, y, l}), std::vector<int>({c.nBank, c.nBay, c.nLevel}));
        b = y = l = 0;
        ASSERT_TRUE(pRead->FindPalletCell(&b, &y, &l));
        EXPECT_EQ(pRead->FindRackPallet(b, y, l, 0), pPallet);
    }
}

// The rack cleared and the clearing undone: every pallet stands again in the cell its location
// names, the one added to side 2 without a location in the storing rule's first cell of bank 1.
TEST_F(CraneTest, PalletsGivenBackByTheUndoStandInTheCellsTheirLocationsName)
{
    for (const char* psz : {"AddPalletToRack2", "AddPalletToRack1"})
    {
        auto* pMessage = new CMessage;
        pMessage->SetCommand(psz);
        m_pCrane->ExecuteCommand(pMessage);
    }
    ASSERT_EQ(m_pCrane->GetWorkCount(), 2);
    CGLElement* pSecond = m_pCrane->GetCell(1, 1, 1);
    CGLElement* pFirst = m_pCrane->GetCell(1, 2, 1);
    ASSERT_NE(pSecond, nullptr);
    ASSERT_NE(pFirst, nullptr);
    auto* pClear = new CMessage;
    pClear->SetCommand("ClearPalletFromRack");
    m_pCrane->ExecuteCommand(pClear);
    ASSERT_EQ(m_pCrane->CountCellsInRange(0, 0, 0, 1), 0);
    ASSERT_TRUE(m_doc.CanUndo());
    m_doc.Undo();
    ASSERT_EQ(m_pCrane->GetWorkCount(), 2);
    EXPECT_EQ(m_pCrane->GetCell(1, 1, 1), pSecond);
    EXPECT_EQ(m_pCrane->GetCell(1, 2, 1), pFirst);
    EXPECT_EQ(m_pCrane->CountCellsInRange(0, 0, 0, 1), 2);
    int b = 0, y = 0, l = 0;
    ASSERT_TRUE(m_pCrane->FindFreeCell(&b, &y, &l));
    EXPECT_EQ(std::vector<int>({b, y, l}), std::vector<int>({1, 3, 1}));
}

namespace
{
// The crane's output section "OUT", 1.3 m along and 2 m aside, turned to output.
CGLIOSection2* AttachReopenedExit(CQoremuDoc& doc, CGLCrane* pCrane)
{
    auto* pExit = new CGLIOSection2;
    pExit->m_strName = "OUT";
    doc.AddElement(pExit, true);
    if (!pCrane->AttachIOSection(pExit))
        return nullptr;
    pExit->SetMode(1);
    pExit->SetDirection(1);
    pExit->SetLocalX(1.3f);
    pExit->m_fPositionY = -2.0f;
    return pExit;
}
} // namespace

// A retrieval saved in the middle of its fork cycle (the fork out at the cell, the pallet riding
// to the exit with the fork coming in, the fork going out at the exit) or of an overhead move
// and opened again runs on as the unsaved crane does, step for step, and hands the pallet to the
// exit.
TEST(CraneReopened, ARetrievalSavedMidForkCycleRunsOnAsTheUnsavedCopy)
{
    struct SCase
    {
        int nTrackMode;
        int nCraneMode, nForkState; // the moment the model is saved
        int nTravelModeBits = 1;
    };
    for (const SCase& c :
         {SCase{1, 13, 2}, SCase{1, 14, 3}, SCase{1, 14, 2}, SCase{2, 13, 9}, SCase{2, 14, 3},
          SCase{2, 14, 2}, SCase{1, 14, 3, 2}, SCase{0, 14, 0, 2}})
    {
        SCOPED_TRACE(::testing::Message() << c.nTrackMode << " " << c.nCraneMode << " "
                                          << c.nForkState << " " << c.nTravelModeBits);
        CQoremuDoc built;
        CGLCrane* pCrane = AddCrane(built, "SC1");
        pCrane->SetTrackMode(c.nTrackMode);
        pCrane->SetTravelModeBits(c.nTravelModeBits);
        CGLIOSection2* pExit = AttachReopenedExit(built, pCrane);
        ASSERT_NE(pExit, nullptr);
        CGLElement* pPallet = built.CreatePallet();
        pPallet->m_strName = "R";
        ASSERT_TRUE(pCrane->AddRackPallet(pPallet, 2, 6, 3));
        auto* pJob = new CMessage;
        pJob->SetIntParam("m_nMessageType", 3);
        pJob->SetIntParam("m_nCraneBankDestination", 2);
        pJob->SetIntParam("m_nCraneBayDestination", 6);
        pJob->SetIntParam("m_nCraneLevelDestination", 3);
        pCrane->ReceiveTransportInstruction(pJob);
        int nStep = 0;
        for (; nStep < 5000 &&
               !(pCrane->GetCraneMode() == c.nCraneMode && pCrane->GetForkState() == c.nForkState);
             ++nStep)
            pCrane->TransferStep(0.02f, 0, nullptr);
        ASSERT_LT(nStep, 5000);
        // The overhead move is under way when the model is saved.
        EXPECT_EQ(c.nTravelModeBits == 2, (pCrane->GetTravelModeBits() & (4 | 8 | 16)) != 0);
        CQoremuDoc doc;
        std::string strError;
        ASSERT_TRUE(ReadBackModel(built, doc, strError)) << strError;
        auto* pRead = FirstElementOf<CGLCrane>(doc);
        ASSERT_NE(pRead, nullptr);
        auto* pReadExit = FirstElementOf<CGLIOSection2>(doc);
        ASSERT_NE(pReadExit, nullptr);
        for (int i = 0; i < 5000 && !(pCrane->IsIdle() && pRead->IsIdle()); ++i)
        {
            pCrane->TransferStep(0.02f, 0, nullptr);
            pRead->TransferStep(0.02f, 0, nullptr);
            ASSERT_EQ(pRead->GetCraneMode(), pCrane->GetCraneMode()) << i;
            ASSERT_EQ(pRead->GetForkState(), pCrane->GetForkState()) << i;
            ASSERT_FLOAT_EQ(pRead->GetForkPosition(), pCrane->GetForkPosition()) << i;
            ASSERT_NEAR(pRead->GetTravelPosition(), pCrane->GetTravelPosition(), 1e-5) << i;
            ASSERT_NEAR(pRead->GetLiftPosition(), pCrane->GetLiftPosition(), 1e-5) << i;
        }
        EXPECT_TRUE(pRead->IsIdle());
        EXPECT_EQ(pRead->GetPlatformLoad(), nullptr);
        EXPECT_EQ(pRead->GetCell(2, 6, 3), nullptr);
        ASSERT_EQ(pReadExit->m_WorkList.size(), 1u);
        EXPECT_EQ(pReadExit->m_WorkList.front()->m_strName, "R");
        ASSERT_EQ(pExit->m_WorkList.size(), 1u);
        EXPECT_EQ(pExit->m_WorkList.front(), pPallet);
    }
}

// A crane saved while it carries a pallet to its cell on a band of its own (the move is long
// enough for the second distance band, whose loaded speeds differ) runs on as the unsaved copy.
TEST(CraneReopened, ACraneSavedMidTravelOnItsSecondBandRunsOnAsTheUnsavedCopy)
{
    CQoremuDoc built;
    CGLCrane* pCrane = AddCrane(built, "SC1");
    pCrane->SetTrackMode(1);
    pCrane->SetMotionBandCount(2, 1);
    pCrane->SetProfileCount(2);
    pCrane->SetBandLimits({0.0f, 3.0f, 100.0f});
    for (int nAxis : {0, 1})
    {
        pCrane->ProfileArray(nAxis, 1, 0)[1] = 1.5f; // loaded speed of band 2
        pCrane->ProfileArray(nAxis, 1, 1)[1] = 0.9f; // its acceleration
        pCrane->ProfileArray(nAxis, 1, 4)[1] = 0.7f; // its braking
    }
    CGLElement* pPallet = built.CreatePallet();
    pPallet->m_strName = "P";
    pPallet->SetLocation(2, 9, 5);
    ASSERT_TRUE(pCrane->AddBox(pPallet));
    int nStep = 0;
    for (; nStep < 5000 && pCrane->GetTravelPosition() < 4.0f; ++nStep)
        pCrane->TransferStep(0.02f, 0, nullptr);
    // At the second band's 1.5 m/s, not the first band's 0.5 m/s (6 s for the 3 m).
    ASSERT_LT(nStep, 250);
    ASSERT_NE(pCrane->GetPlatformLoad(), nullptr);
    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(built, doc, strError)) << strError;
    auto* pRead = FirstElementOf<CGLCrane>(doc);
    ASSERT_NE(pRead, nullptr);
    int i = 0;
    for (; i < 5000 && !(pCrane->IsIdle() && pRead->IsIdle()); ++i)
    {
        pCrane->TransferStep(0.02f, 0, nullptr);
        pRead->TransferStep(0.02f, 0, nullptr);
        ASSERT_EQ(pRead->GetCraneMode(), pCrane->GetCraneMode()) << i;
        ASSERT_EQ(pRead->GetForkState(), pCrane->GetForkState()) << i;
        ASSERT_NEAR(pRead->GetTravelPosition(), pCrane->GetTravelPosition(), 1e-5) << i;
        ASSERT_NEAR(pRead->GetLiftPosition(), pCrane->GetLiftPosition(), 1e-5) << i;
    }
    ASSERT_LT(i, 5000);
    EXPECT_NE(pRead->GetCell(2, 9, 5), nullptr);
    EXPECT_EQ(pCrane->GetCell(2, 9, 5), pPallet);
}

// A crane saved while it lifts to its home height after a job (home mode 4, nothing queued), or
// while a job's power-off time runs, runs on as the unsaved copy: home, then idle; on again after
// the rest of the time, then the job.
TEST(CraneReopened, ACraneSavedOnItsWayHomeOrSwitchedOffRunsOnAsTheUnsavedCopy)
{
    for (const bool bPowerOff : {false, true})
    {
        SCOPED_TRACE(bPowerOff);
        CQoremuDoc built;
        CGLCrane* pCrane = AddCrane(built, "SC1");
        pCrane->SetTrackMode(0);
        pCrane->SetHomeMode(4);
        pCrane->m_fHomeLift = 0.4f;
        CGLIOSection2* pExit = AttachReopenedExit(built, pCrane);
        ASSERT_NE(pExit, nullptr);
        CGLElement* pPallet = built.CreatePallet();
        pPallet->m_strName = "P";
        pPallet->SetLocation(1, 4, 5);
        ASSERT_TRUE(pCrane->AddBox(pPallet));
        int nStep = 0;
        for (; nStep < 5000 && pCrane->GetCraneMode() != 20; ++nStep)
            pCrane->TransferStep(0.05f, 0, nullptr);
        ASSERT_EQ(pCrane->GetCraneMode(), 20);
        for (int i = 0; i < 10; ++i)
            pCrane->TransferStep(0.05f, 0, nullptr);
        ASSERT_EQ(pCrane->GetCraneMode(), 20);
        if (bPowerOff)
        {
            for (; nStep < 10000 && pCrane->GetCraneMode() != 0; ++nStep)
                pCrane->TransferStep(0.05f, 0, nullptr);
            auto* pJob = new CMessage;
            pJob->SetIntParam("m_nMessageType", 3);
            pJob->SetIntParam("m_nCraneBankDestination", 1);
            pJob->SetIntParam("m_nCraneBayDestination", 4);
            pJob->SetIntParam("m_nCraneLevelDestination", 5);
            pJob->SetFloatParam("m_fPowerOffTimer", 5.0f);
            pCrane->ReceiveTransportInstruction(pJob);
            for (int i = 0; i < 40; ++i)
                ASSERT_EQ(pCrane->TransferStep(0.05f, 0, nullptr), 0);
            ASSERT_EQ(pCrane->m_bPower, 0);
        }
        CQoremuDoc doc;
        std::string strError;
        ASSERT_TRUE(ReadBackModel(built, doc, strError)) << strError;
        auto* pRead = FirstElementOf<CGLCrane>(doc);
        ASSERT_NE(pRead, nullptr);
        std::vector<int> modes = {pRead->GetCraneMode()};
        int i = 0;
        for (; i < 10000 && !(i > 0 && pCrane->IsIdle() && pRead->IsIdle() &&
                              !pCrane->HasQueuedJobs() && !pRead->HasQueuedJobs());
             ++i)
        {
            const int nCrane = pCrane->TransferStep(0.05f, 0, nullptr);
            ASSERT_EQ(pRead->TransferStep(0.05f, 0, nullptr), nCrane) << i;
            ASSERT_EQ(pRead->m_bPower, pCrane->m_bPower) << i;
            ASSERT_EQ(pRead->GetCraneMode(), pCrane->GetCraneMode()) << i;
            ASSERT_NEAR(pRead->GetTravelPosition(), pCrane->GetTravelPosition(), 1e-5) << i;
            ASSERT_NEAR(pRead->GetLiftPosition(), pCrane->GetLiftPosition(), 1e-5) << i;
            if (modes.back() != pRead->GetCraneMode())
                modes.push_back(pRead->GetCraneMode());
        }
        ASSERT_LT(i, 10000);
        if (bPowerOff)
        {
            // The retrieval runs once the crane is on again, then the crane lifts home.
            EXPECT_EQ(modes.front(), 0);
            EXPECT_NE(std::find(modes.begin(), modes.end(), 13), modes.end());
            EXPECT_EQ(pRead->GetCell(1, 4, 5), nullptr);
        }
        else
        {
            EXPECT_EQ(modes, (std::vector<int>{20, 0}));
        }
        EXPECT_NEAR(pRead->GetLiftPosition(), 0.4f, 1e-3);
    }
}

// Deleted by the user, a crane takes its IO sections and the pallets of its racks out of the model
// with it; the undo gives them all back: the sections in their order in the crane's list, each
// pallet in its cell.
TEST_F(CraneTest, DeletingTheCraneTakesItsSectionsAndPalletsAndTheUndoGivesThemBack)
{
    CGLIOSection2* pSections[2] = {};
    ASSERT_NO_FATAL_FAILURE(AttachTwoNewIOSections(pSections));
    CGLElement* pSide1 = Pallet(1, 2, 3);
    CGLElement* pSide2 = Pallet(2, 5, 1);
    ASSERT_TRUE(m_pCrane->AddRackPallet1(pSide1));
    ASSERT_TRUE(m_pCrane->AddRackPallet2(pSide2));
    const CElementList parts = {pSections[0], pSections[1], pSide1, pSide2};

    m_doc.SelectElement(m_pCrane);
    m_doc.OnDelete();
    EXPECT_FALSE(m_doc.IsInElementList(m_pCrane));
    for (CGLElement* p : parts)
        EXPECT_FALSE(m_doc.IsInElementList(p)) << p->m_strName;

    ASSERT_TRUE(m_doc.CanUndo());
    m_doc.Undo();
    EXPECT_TRUE(m_doc.IsInElementList(m_pCrane));
    for (CGLElement* p : parts)
        EXPECT_TRUE(m_doc.IsInElementList(p)) << p->m_strName;
    EXPECT_EQ(m_pCrane->GetIOSectionList(), CElementList(pSections, pSections + 2));
    EXPECT_EQ(m_pCrane->GetCell(1, 2, 3), pSide1);
    EXPECT_EQ(m_pCrane->GetCell(2, 5, 1), pSide2);
    EXPECT_EQ(m_pCrane->GetWorkCount(), 2);
}

// The crane of the crane line deleted by the user while the run stands still, with the load it
// carries to the rack on its platform, and given back by the undo goes on storing that load: the
// line makes as many loads as the one left alone, where before the crane stood with the load on
// its platform for good and the line behind it filled up.
TEST(CGLCraneRun, ACraneWhoseDeleteIsUndoneWhileItCarriesALoadGoesOnStoringIt)
{
    SEditedAndAlone models;
    ASSERT_TRUE(models.OpenSeed("CraneLine.emu"));
    CQoremuDoc* pEdited = models.pEdited.get();
    CGLCrane* pCrane = nullptr;
    for (CGLElement* p : pEdited->GetElements())
        if (auto* pFound = dynamic_cast<CGLCrane*>(p))
            pCrane = pFound;
    ASSERT_NE(pCrane, nullptr);
    for (int i = 0; i < 2000 && (pCrane->GetHeldObject2() == nullptr || pCrane->HasArrived()); ++i)
        models.Run(1);
    CGLElement* pLoad = pCrane->GetHeldObject2();
    ASSERT_NE(pLoad, nullptr) << "no load came onto the crane's platform";
    ASSERT_FALSE(pCrane->HasArrived());

    pEdited->ClearSelection();
    pEdited->SelectElement(pCrane);
    pEdited->OnDelete();
    ASSERT_EQ(pEdited->FindElement(pLoad->GetName()), nullptr);
    ASSERT_TRUE(pEdited->Undo());
    pEdited->ClearSelection();
    ASSERT_EQ(pCrane->GetHeldObject2(), pLoad);

    models.Run(2400);
    const auto holderOf = [&pLoad](CQoremuDoc& doc)
    {
        CGLElement* p = doc.FindElement(pLoad->GetName());
        return p == nullptr           ? std::string("gone")
               : p->GetParentDevice() ? p->GetParentDevice()->GetName()
                                      : "-";
    };
    EXPECT_EQ(holderOf(*pEdited), holderOf(*models.pAlone));
    EXPECT_NEAR(static_cast<double>(CountMade(*pEdited)),
                static_cast<double>(CountMade(*models.pAlone)), 2.0);
}

// The crane of the stocked inventory deleted by the user while the run stands still, with pallets
// of cartons in its rack, and given back by the undo leaves every record as the model left alone
// has it. Before, the cartons on the pallets it gave back named the crane as their location where
// the other model names the stock pallet manager that stored them, and the saved files differed.
TEST(CGLCraneRun, AnUndoneDeleteOfACraneLeavesTheLoadsOnItsPalletsLocatedAsBefore)
{
    SEditedAndAlone models;
    ASSERT_TRUE(models.OpenSeed("Inventory.emu"));
    models.Run(300);
    auto* pCrane = dynamic_cast<CGLCrane*>(models.pEdited->FindElement("CRANE_00004"));
    ASSERT_NE(pCrane, nullptr);
    ASSERT_GT(pCrane->GetWorkCount(), 0);
    ASSERT_TRUE(DeleteAndUndo(*models.pEdited, pCrane));
    EXPECT_EQ(DifferingRecords(*models.pEdited, *models.pAlone), "");
}

// The exit a retrieval brings its pallet to, or the crane itself, deleted by the user while the
// run stands still (the crane on its way to the pallet's cell, or carrying the pallet to the
// exit) and given back by the undo: the pallet reaches the exit as in the model left alone.
// Before, the crane had forgotten the exit as its target and put the pallet back into the rack;
// the crane itself, deleted on its way to the pallet, came back idle and left it in its cell.
TEST(CGLCraneRun, ARetrievalWhoseExitsOrCranesDeleteIsUndoneBringsThePalletToTheExit)
{
    struct SCase
    {
        int nMode;
        bool bCraneDeleted;
    };
    for (const SCase& c : {SCase{13, false}, SCase{14, false}, SCase{13, true}, SCase{14, true}})
    {
        const int nMode = c.nMode;
        SCOPED_TRACE(c.bCraneDeleted ? "the crane deleted" : "the exit deleted");
        SCOPED_TRACE(nMode);
        CQoremuDoc docs[2];
        CGLCrane* cranes[2] = {};
        CGLIOSection2* exits[2] = {};
        for (int n = 0; n < 2; ++n)
        {
            cranes[n] = AddCrane(docs[n], "SC1");
            exits[n] = AttachReopenedExit(docs[n], cranes[n]);
            ASSERT_NE(exits[n], nullptr);
            exits[n]->m_nId = 90002; // the undo gives an element back only under an id of its own
            cranes[n]->m_nId = 90001;
            CGLElement* pPallet = docs[n].CreatePallet();
            pPallet->m_strName = "R";
            ASSERT_TRUE(cranes[n]->AddRackPallet(pPallet, 2, 6, 3));
            auto* pJob = new CMessage;
            pJob->SetIntParam("m_nMessageType", 3);
            pJob->SetIntParam("m_nCraneBankDestination", 2);
            pJob->SetIntParam("m_nCraneBayDestination", 6);
            pJob->SetIntParam("m_nCraneLevelDestination", 3);
            cranes[n]->ReceiveTransportInstruction(pJob);
        }
        CScopedTestClock clock;
        int nStep = 0;
        for (int i = 0; i < 2000 && (cranes[0]->GetCraneMode() != nMode || cranes[0]->HasArrived());
             ++i)
            RunSideBySide(docs[0], docs[1], clock, nStep, 1, 0.1);
        ASSERT_EQ(cranes[0]->GetCraneMode(), nMode);
        ASSERT_EQ(cranes[0]->m_pJobTarget, exits[0]);

        ASSERT_TRUE(DeleteAndUndo(docs[0], c.bCraneDeleted ? static_cast<CGLElement*>(cranes[0])
                                                           : exits[0]));
        ASSERT_TRUE(docs[0].IsInElementList(exits[0]));
        RunSideBySide(docs[0], docs[1], clock, nStep, 600, 0.1);
        for (int n = 0; n < 2; ++n)
        {
            SCOPED_TRACE(n == 0 ? "edited" : "left alone");
            EXPECT_TRUE(cranes[n]->IsIdle());
            EXPECT_EQ(cranes[n]->GetCell(2, 6, 3), nullptr);
            ASSERT_EQ(exits[n]->m_WorkList.size(), 1u);
            EXPECT_EQ(exits[n]->m_WorkList.front()->m_strName, "R");
        }
    }
}
