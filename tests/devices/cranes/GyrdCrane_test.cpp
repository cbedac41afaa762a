#include "control/GLIOSection2.h"
#include "devices/conveyors/GLShootConveyer.h"
#include "devices/cranes/GLGyrdCrane.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "document/QoremuDoc.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/FindElements.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TestDocServices.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A storage-system crane of 2 x 10 x 5 cells with flow racks built on its four lowest levels.
class GyrdCraneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pCrane = new CGLGyrdCrane;
        m_pCrane->m_strName = "GYRD_1";
        m_pCrane->SetDocument(&m_doc);
        m_doc.AddElement(m_pCrane, true);
        m_pCrane->SetFlowRackMode(1);
        ASSERT_EQ(m_pCrane->BuildFlowRacks(), 1);
    }
    CGLShootConveyer* Chute(int nBank, int nBay, int nLevel) const
    {
        return dynamic_cast<CGLShootConveyer*>(m_pCrane->GetCell(nBank, nBay, nLevel));
    }
    CGLElement* Box(const std::string& strCode)
    {
        CGLElement* p = m_doc.CreatePallet();
        p->m_strBarCode = strCode;
        p->SetLocation(0, 0, 0);
        return p;
    }
    // Steps until the crane is idle; answers whether it got there.
    bool RunUntilIdle(int nMax = 5000)
    {
        for (int i = 0; i < nMax; ++i)
        {
            m_pCrane->TransferStep(0.05f, 0, nullptr);
            if (m_pCrane->IsIdle() && m_pCrane->GetForkState() == 0 && !m_pCrane->HasQueuedJobs())
                return true;
        }
        return false;
    }
    CQoremuDoc m_doc;
    CGLGyrdCrane* m_pCrane = nullptr;
};
} // namespace

TEST(CGLGyrdCrane, FlowRackLevelsAreClampedToTheRackAndZeroSwitchesThemOff)
{
    struct Case
    {
        int n, nResult, nLevels, nMode;
    };
    for (const Case& c : std::vector<Case>{{9, 1, 5, 1}, {3, 1, 3, 1}, {0, 0, 0, 0}, {-2, 0, 4, 1}})
    {
        SCOPED_TRACE(c.n);
        CGLGyrdCrane crane;
        crane.SetFlowRackMode(1);
        EXPECT_EQ(crane.SetFlowRackLevelsClamped(c.n), c.nResult);
        EXPECT_EQ(crane.GetFlowRackLevels(), c.nLevels);
        EXPECT_EQ(crane.GetFlowRackMode(), c.nMode);
    }
    CGLGyrdCrane crane;
    EXPECT_EQ(crane.GetTrackMode(), 1);
    EXPECT_FALSE(crane.IsFlowRackReady()); // a new crane has flow racks off
    crane.SetFlowRackCapacity(0);
    crane.SetFlowRackSpeed(-1.0f);
    crane.SetFlowRackFirstLength(-1.0f);
    EXPECT_EQ(crane.GetFlowRackCapacity(), 10);
    EXPECT_FLOAT_EQ(crane.GetFlowRackSpeed(), 0.5f);
    EXPECT_FLOAT_EQ(crane.GetFlowRackFirstLength(), 3.0f);
}

TEST_F(GyrdCraneTest, FlowRacksHoldEightyChutesWhosePlacesAndLengthsFallByLevel)
{
    int nChutes = 0;
    for (int b = 1; b <= 2; ++b)
        for (int l = 1; l <= 5; ++l)
            for (int y = 1; y <= 10; ++y)
                nChutes += Chute(b, y, l) != nullptr;
    EXPECT_EQ(nChutes, 80);
    const float lengths[] = {3.0f, 2.75f, 2.5f, 2.25f};
    const int places[] = {10, 9, 8, 7};
    for (int l = 1; l <= 4; ++l)
    {
        CGLShootConveyer* p = Chute(2, 7, l);
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->m_fLength, lengths[l - 1]);
        EXPECT_EQ(p->GetCapacity(), places[l - 1]);
        EXPECT_EQ(p->GetParentDevice(), m_pCrane);
    }
    EXPECT_EQ(Chute(1, 3, 2)->m_strName, "FLOWRACK-01-03-02");
    EXPECT_EQ(Chute(1, 3, 2)->m_strBarCode, "bar-01-03-02");
    EXPECT_FLOAT_EQ(Chute(1, 1, 1)->GetLocalRotationZ(), 90.0f);
    EXPECT_FLOAT_EQ(Chute(2, 1, 1)->GetLocalRotationZ(), -90.0f);
    EXPECT_EQ(Chute(1, 1, 5), nullptr);
    EXPECT_TRUE(m_pCrane->IsBusy());

    // Clearing the rack takes the pallets and leaves the chutes.
    CGLElement* pPallet = Box("P");
    ASSERT_TRUE(m_pCrane->AddRackPallet(pPallet, 1, 4, 5));
    m_pCrane->ClearRack();
    EXPECT_EQ(m_pCrane->GetCell(1, 4, 5), nullptr);
    EXPECT_EQ(m_pCrane->CountRackPallets(1) + m_pCrane->CountRackPallets(2), 80);

    // Building again replaces the chutes instead of adding more.
    ASSERT_EQ(m_pCrane->BuildFlowRacks(), 1);
    EXPECT_EQ(m_pCrane->CountRackPallets(1) + m_pCrane->CountRackPallets(2), 80);
}

// A chute stands in its cell sloped down by the flow racks' slope, set in by the cell width
// times the slope's sine and moved along by half the difference of cell width and length, turned
// toward the aisle from either side; it is as wide as a cell is long and runs at the flow racks'
// speed. A model of the racks' first version turns its chutes a quarter back and swaps their
// first and third place values.
TEST_F(GyrdCraneTest, ChutesStandInTheirCellsSlopedAndOldModelsTurnThemIntoPlace)
{
    const float W = m_pCrane->m_fRackCellWidth;
    const float fInset = -W * std::sin(5.0f * 3.14159265f / 180.0f);
    struct SCase
    {
        int nBank, nLevel;
        float fLength, fAlong, fTurn;
    };
    for (const SCase& c :
         {SCase{1, 1, 3.0f, (W - 3.0f) / 2, 90.0f}, SCase{1, 3, 2.5f, (W - 2.5f) / 2, 90.0f},
          SCase{2, 2, 2.75f, (2.75f - W) / 2, -90.0f}})
    {
        SCOPED_TRACE(testing::Message() << c.nBank << "/" << c.nLevel);
        const CGLShootConveyer* p = Chute(c.nBank, 4, c.nLevel);
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->GetLocalX(), fInset, 1e-5);
        EXPECT_EQ(p->m_fPositionZ, 0.0f);
        EXPECT_NEAR(p->GetLocalY(), c.fAlong, 1e-5);
        EXPECT_FLOAT_EQ(p->GetLocalRotationZ(), c.fTurn);
        EXPECT_FLOAT_EQ(p->m_fRotationY, -5.0f);
        EXPECT_FLOAT_EQ(p->m_fWidth, m_pCrane->GetRackCellLength());
        EXPECT_FLOAT_EQ(p->m_fHeight, 0.0f);
        EXPECT_FLOAT_EQ(const_cast<CGLShootConveyer*>(p)->GetSpeed(), 0.5f);
    }

    // The racks' own part closes the record: its version word and nine values. Made a first
    // version record (without the chute-storing word), it reads with its chutes upgraded.
    std::vector<std::uint8_t> bytes = WriteRecordBytes(m_pCrane, &m_doc);
    bytes.resize(bytes.size() - 4);
    const std::int32_t nFirst = 1;
    std::memcpy(&bytes[bytes.size() - 9 * 4], &nFirst, 4);
    std::unique_ptr<CGLGyrdCrane> pOld(ReadRecordBytes<CGLGyrdCrane>(bytes, &m_doc, true));
    ASSERT_NE(pOld, nullptr);
    const CGLShootConveyer* pNew = Chute(2, 4, 2);
    const auto* pUpgraded = dynamic_cast<const CGLShootConveyer*>(pOld->GetCell(2, 4, 2));
    ASSERT_NE(pUpgraded, nullptr);
    EXPECT_FLOAT_EQ(pUpgraded->GetLocalRotationZ(), -180.0f);
    EXPECT_FLOAT_EQ(pUpgraded->GetLocalX(), pNew->m_fPositionZ);
    EXPECT_EQ(pUpgraded->m_fPositionZ, 0.0f);
    EXPECT_FLOAT_EQ(pUpgraded->GetLocalY(), pNew->GetLocalX());
    EXPECT_EQ(pOld->GetChuteStoring(), 1);
    for (CElementList* pList : {&pOld->m_WorkList, &pOld->m_WorkList2})
        for (CGLElement* p : *pList)
            p->SetParentLink(nullptr);
    pOld->m_WorkList.clear();
    pOld->m_WorkList2.clear();
}

// Each level's chutes are one step shorter than those below them, the lengths summed level by
// level: five levels from 3.0 m to 2.0 m step 0.2 m down, and the fourth level's 2.4 m, summed
// to a hair below 2.4, holds 7 of the first level's 10 places, not 8.
TEST_F(GyrdCraneTest, FlowRackLengthsAreSummedLevelByLevelAndCutToPlaces)
{
    m_pCrane->SetFlowRackLevels(5);
    m_pCrane->SetFlowRackEndLength(2.0f);
    ASSERT_EQ(m_pCrane->BuildFlowRacks(), 1);
    const float lengths[] = {3.0f, 2.8f, 2.6f, 2.4f, 2.2f};
    const int places[] = {10, 9, 8, 7, 7};
    for (int b = 1; b <= 2; ++b)
        for (int l = 1; l <= 5; ++l)
        {
            SCOPED_TRACE(testing::Message() << "bank " << b << " level " << l);
            CGLShootConveyer* p = Chute(b, 4, l);
            ASSERT_NE(p, nullptr);
            EXPECT_FLOAT_EQ(p->m_fLength, lengths[l - 1]);
            EXPECT_EQ(p->GetCapacity(), places[l - 1]);
        }
}

TEST_F(GyrdCraneTest, ALoadNamingAChuteGoesIntoItAndToItsRackCellOnceTheChuteIsFull)
{
    CGLShootConveyer* pChute = Chute(1, 2, 4); // seven places
    ASSERT_NE(pChute, nullptr);
    m_pCrane->SetTrackMode(0);    // stored on arrival, no fork cycle
    m_pCrane->SetChuteStoring(0); // other chutes take no loads for them
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        CGLElement* pBox = Box("bar-01-02-04");
        ASSERT_TRUE(m_pCrane->TakeLoad(pBox));
        ASSERT_TRUE(RunUntilIdle());
        if (i < 7)
        {
            EXPECT_EQ(pBox->GetParentDevice(), pChute);
            EXPECT_EQ(static_cast<int>(pChute->m_WorkList.size()), i + 1);
        }
        else
        {
            // The full chute: the load went to a free rack cell, not into a chute.
            EXPECT_EQ(pBox->GetParentDevice(), m_pCrane);
            EXPECT_EQ(m_pCrane->GetCell(pBox->m_nBank, pBox->m_nBay, pBox->m_nLevel), pBox);
            EXPECT_EQ(pBox->m_nLevel, 5);
        }
    }
    EXPECT_FALSE(m_pCrane->TakeLoad(nullptr));
}

// With chute storing on (the default) a chute with a free place takes a load for storing like
// an empty cell: a load without a chute of its own goes to the first such cell by the storing
// rule. With it off the load goes to the first empty cell.
TEST_F(GyrdCraneTest, ALoadWithoutItsOwnChuteIsStoredInTheFirstCellTheStoringRuleAccepts)
{
    m_pCrane->SetTrackMode(0); // stored on arrival, no fork cycle
    struct SCase
    {
        int nChuteStoring, nRule;
        int nBank, nBay, nLevel;
        bool bIntoChute;
    };
    // Each load stays where it went: the chute keeps room for the next, a taken cell is passed.
    for (const SCase& c :
         {SCase{1, 0, 1, 1, 1, true}, SCase{1, 2, 1, 1, 1, true}, SCase{1, 3, 1, 1, 1, true},
          SCase{0, 0, 1, 1, 5, false}, SCase{0, 3, 2, 1, 5, false}})
    {
        SCOPED_TRACE(testing::Message() << c.nChuteStoring << "/" << c.nRule);
        m_pCrane->SetChuteStoring(c.nChuteStoring);
        m_pCrane->SetStoreSearchRule(c.nRule);
        CGLElement* pBox = Box("NO-CHUTE");
        ASSERT_TRUE(m_pCrane->TakeLoad(pBox));
        ASSERT_TRUE(RunUntilIdle());
        CGLElement* pCell = m_pCrane->GetCell(c.nBank, c.nBay, c.nLevel);
        if (c.bIntoChute)
        {
            ASSERT_NE(Chute(c.nBank, c.nBay, c.nLevel), nullptr);
            EXPECT_EQ(pBox->GetParentDevice(), pCell);
        }
        else
            EXPECT_EQ(pCell, pBox);
    }
}

TEST_F(GyrdCraneTest, StoringChecksRefuseTakenCellsAndFullChutes)
{
    CGLElement* pPallet = Box("P");
    ASSERT_TRUE(m_pCrane->AddRackPallet(pPallet, 1, 1, 5));
    EXPECT_FALSE(m_pCrane->IsCellFreeAndEmpty(1, 1, 5)); // a pallet's cell is never free
    EXPECT_TRUE(m_pCrane->IsCellFreeAndEmpty(1, 2, 5));
    EXPECT_TRUE(m_pCrane->IsCellFreeAndEmpty(1, 1, 1)); // a chute with free places
    CGLShootConveyer* pChute = Chute(1, 1, 4);
    for (int i = 0; i < pChute->GetCapacity(); ++i)
        ASSERT_TRUE(pChute->AddBox(Box("x")));
    EXPECT_FALSE(m_pCrane->IsCellFreeAndEmpty(1, 1, 4));
    int b = 0, y = 0, l = 0;
    EXPECT_FALSE(m_pCrane->TestCell(1, 1, 4, &b, &y, &l, 0, 1));
    EXPECT_TRUE(m_pCrane->TestCell(1, 1, 4, &b, &y, &l, 1, 1)); // any element for retrieval
    m_pCrane->SetChuteStoring(0);
    EXPECT_FALSE(m_pCrane->IsCellFreeAndEmpty(1, 1, 1));
    EXPECT_FALSE(m_pCrane->TestCell(1, 1, 1, &b, &y, &l, 0, 1));
}

TEST_F(GyrdCraneTest, AChuteThatHandsALoadOnOrdersThePalletOfItsBarcode)
{
    CGLShootConveyer* pChute = Chute(2, 5, 1);
    CGLElement* pPallet = Box(pChute->m_strBarCode);
    ASSERT_TRUE(m_pCrane->AddRackPallet(pPallet, 2, 5, 5));
    EXPECT_EQ(m_pCrane->FindRackPalletByBarCode(pChute->m_strBarCode), pPallet);

    EXPECT_EQ(pChute->RequestReplenishment(), 1);
    EXPECT_EQ(pChute->GetBoxCount(), 1);
    ASSERT_EQ(m_pCrane->GetJobQueue().size(), 1u);
    EXPECT_EQ(m_pCrane->GetJobQueue().front()->GetIntParam("m_nMessageType"), 7);
    // The ordered pallet is held for that transfer: a second order finds none.
    EXPECT_EQ(m_pCrane->FindRackPalletByBarCode(pChute->m_strBarCode), nullptr);
    EXPECT_EQ(pChute->RequestReplenishment(), 0);

    // The crane carries the pallet from its cell into the chute.
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(pPallet->GetParentDevice(), pChute);
    EXPECT_EQ(m_pCrane->GetCell(2, 5, 5), nullptr);
    EXPECT_EQ(pChute->GetBoxCount(), 0);

    // A chute of no storage-system crane orders nothing.
    CGLShootConveyer loose;
    EXPECT_EQ(loose.RequestReplenishment(), 0);
}

TEST_F(GyrdCraneTest, RetrievalsMayEndAtAChuteAndTransferJobsRefuseBadCells)
{
    CGLShootConveyer* pChute = Chute(1, 3, 1);
    CGLElement* pPallet = Box("Z");
    ASSERT_TRUE(m_pCrane->AddRackPallet(pPallet, 1, 8, 5));
    // Every chute but one is full: the type-3 retrieval must end at that one.
    for (int b = 1; b <= 2; ++b)
        for (int l = 1; l <= 4; ++l)
            for (int y = 1; y <= 10; ++y)
                if (CGLShootConveyer* p = Chute(b, y, l); p != pChute)
                    p->SetCapacity(0);
    std::string strName;
    ASSERT_TRUE(m_pCrane->TakeOutputSectionName(strName));
    EXPECT_EQ(strName, pChute->m_strName);
    auto* pJob = new CMessage;
    pJob->SetIntParam("m_nMessageType", 3);
    m_pCrane->ReceiveTransportInstruction(pJob);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(pPallet->GetParentDevice(), pChute);

    // Nowhere to go: refused without a text.
    pChute->SetCapacity(1);
    CGLElement* pOther = Box("Y");
    ASSERT_TRUE(m_pCrane->AddRackPallet(pOther, 1, 9, 5));
    CMessage retrieval;
    retrieval.SetIntParam("m_nMessageType", 3);
    EXPECT_EQ(m_pCrane->ReceiveJobMessage(&retrieval, 0.05f, 0, nullptr), 0);
}

TEST(CGLGyrdCrane, TransferJobsRefuseCellsOutsideTheRackWithTheirTexts)
{
    CTestDocServices doc;
    CGLGyrdCrane crane;
    crane.m_strName = "G1";
    crane.SetDocument(&doc);
    struct Case
    {
        int nType, nBank, nBay, nLevel;
        std::string strTrace;
    };
    for (const Case& c : std::vector<Case>{
             {7, 0, 0, 0, "G1 CRANE_ERROR at GET_ELEMENT_FROM_RACK_FOR_TRANSFER_FLOWRACK"},
             {7, 1, 11, 1, "G1 CRANE_ERROR at GET_ELEMENT_FROM_RACK_FOR_TRANSFER_FLOWRACK"},
             {7, 1, 1, 1, "G1 No Shipping Pallet at GET_ELEMENT_FROM_RACK_FOR_EXIT1"},
             {8, 3, 1, 1, "G1 CRANE_ERROR at STORE_ELEMENT_TO_RACK_FOR_TRANSFER"}})
    {
        SCOPED_TRACE(c.strTrace);
        doc.m_Trace.clear();
        CMessage m;
        m.SetIntParam("m_nMessageType", c.nType);
        m.SetIntParam("m_nCraneBankDestination", c.nBank);
        m.SetIntParam("m_nCraneBayDestination", c.nBay);
        m.SetIntParam("m_nCraneLevelDestination", c.nLevel);
        EXPECT_EQ(crane.ReceiveJobMessage(&m, 0.05f, 0, nullptr), 0);
        ASSERT_FALSE(doc.m_Trace.empty());
        EXPECT_EQ(doc.m_Trace.back().m_strText, c.strTrace);
        EXPECT_EQ(crane.GetCraneMode(), 0);
    }
    crane.SetDocument(nullptr);
}

// A transfer storing (type 8) carries the load on the platform to its cell: the travel target is
// the job bay's middle plus half the platform, also on a sliding platform, whatever the load's
// length along the aisle.
TEST(CGLGyrdCrane, ATransferStoringTravelsInFrontOfTheJobBayByThePlatform)
{
    CTestDocServices doc;
    CGLGyrdCrane crane;
    crane.SetDocument(&doc);
    crane.SetRackCellLength(1.1f);
    crane.SetTrackMode(2);
    CGLElement load;
    load.m_fLength = 0.5f;
    load.m_fWidth = 0.3f;
    ASSERT_TRUE(crane.AddBox(&load));
    CMessage m;
    m.SetIntParam("m_nMessageType", 8);
    m.SetIntParam("m_nCraneBankDestination", 2);
    m.SetIntParam("m_nCraneBayDestination", 4);
    m.SetIntParam("m_nCraneLevelDestination", 3);
    ASSERT_EQ(crane.ReceiveJobMessage(&m, 0.05f, 0, nullptr), 1);
    EXPECT_EQ(crane.GetCraneMode(), 6);
    EXPECT_NEAR(crane.GetTravelTarget(), 4 * 1.1f - 0.55f + 1.2f / 2, 1e-5);
    EXPECT_NEAR(crane.GetLiftTarget(), crane.LevelPosition(3) - crane.GetCraneBaseHeight(), 1e-6);
    crane.SetCraneMode(0);
    load.SetParentLink(nullptr);
    crane.SetDocument(nullptr);
}

TEST(CGLGyrdCrane, ChuteApproachStopsAtTheBaysFarEnd)
{
    CTestDocServices doc;
    CGLGyrdCrane crane;
    crane.SetDocument(&doc);
    crane.SetRackCellLength(1.1f);
    CGLElement pallet;
    ASSERT_TRUE(crane.AddRackPallet(&pallet, 1, 2, 3));
    CGLShootConveyer chute;
    chute.SetLocation(1, 3, 1);
    crane.SetJobPallet(&pallet);
    crane.m_pJobTarget = &chute;
    ASSERT_TRUE(crane.StartChuteApproach());
    EXPECT_NEAR(crane.GetTravelTarget(), 3.3f, 1e-5);
    EXPECT_NEAR(crane.GetLiftTarget(), crane.LevelPosition(1) - crane.GetCraneBaseHeight(), 1e-6);
    EXPECT_EQ(crane.GetCraneMode(), 18);
    EXPECT_EQ(crane.GetPlatformLoad(), &pallet);
    crane.SetCraneMode(0);
    pallet.SetParentLink(nullptr);
    crane.SetDocument(nullptr);
}

TEST(CGLGyrdCrane, RecordsKeepTheFlowRackSettingsAndOldOnesReadByTheirVersion)
{
    CGLGyrdCrane crane;
    crane.SetFlowRackMode(1);
    crane.SetFlowRackLevelsClamped(2);
    crane.SetFlowRackCapacity(6);
    crane.SetChuteStoring(0);
    CArchive out;
    out.WriteObject(&crane);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pCopy(in.ReadObject(nullptr));
    auto* p = dynamic_cast<CGLGyrdCrane*>(pCopy.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetFlowRackMode(), 1);
    EXPECT_EQ(p->GetFlowRackLevels(), 2);
    EXPECT_EQ(p->GetFlowRackCapacity(), 6);
    EXPECT_EQ(p->GetChuteStoring(), 0);

    // The own part alone: version 2 has no chute-storing word and keeps 1; a newer one and a
    // damaged count are archive errors.
    auto part = [](int nVer, int nLevels, bool bChuteWord)
    {
        CArchive ar;
        ar << static_cast<std::int32_t>(nVer) << static_cast<std::int32_t>(1) << 2.0f << 3.0f
           << static_cast<std::int32_t>(nLevels) << 5.0f << 0.5f << static_cast<std::int32_t>(10)
           << static_cast<std::int32_t>(0);
        if (bChuteWord)
            ar << static_cast<std::int32_t>(0);
        return ar.GetBuffer();
    };
    CFlowRacks racks;
    racks.m_nChuteStoring = 0;
    bool bUpgrade = true;
    CArchive v2(part(2, 4, false));
    racks.Serialize(v2, bUpgrade);
    EXPECT_EQ(racks.m_nChuteStoring, 1);
    EXPECT_FALSE(bUpgrade);
    CArchive v1(part(1, 4, false));
    racks.Serialize(v1, bUpgrade);
    EXPECT_TRUE(bUpgrade);
    CArchive v4(part(4, 4, true));
    EXPECT_THROW(racks.Serialize(v4, bUpgrade), CArchiveException);
    CArchive bad(part(3, -5, true));
    EXPECT_THROW(racks.Serialize(bad, bUpgrade), CArchiveException);

    CLocTable table;
    table.m_strText1 = "A";
    table.m_strText2 = "B";
    CArchive tableOut;
    tableOut.WriteObject(&table);
    CArchive tableIn(tableOut.GetBuffer());
    std::unique_ptr<CObject> pTable(tableIn.ReadObject(nullptr));
    auto* pLoc = dynamic_cast<CLocTable*>(pTable.get());
    ASSERT_NE(pLoc, nullptr);
    EXPECT_EQ(pLoc->m_strText1 + pLoc->m_strText2, "AB");
}

TEST_F(GyrdCraneTest, TheLocationTextNamesTheFlowRackCellOfALoadsBarcode)
{
    m_pCrane->SetJobArea("A");
    CGLShootConveyer* pChute = Chute(2, 4, 3);
    ASSERT_NE(pChute, nullptr);
    CGLElement* pBox = Box("K1");
    ASSERT_TRUE(pChute->AddBox(pBox)); // the chute's loads are its position list
    CGLElement probe;
    probe.m_strBarCode = "K1";
    std::string strText;
    ASSERT_TRUE(m_pCrane->GetLocationText(&probe, strText));
    EXPECT_EQ(strText, "A- 2- 4- 3");
    probe.m_strBarCode = "K2";
    EXPECT_FALSE(m_pCrane->GetLocationText(&probe, strText));
}

// Picking from a chute that holds two pallets of loose goods with 4 and 16 pieces of "A": the
// items come from the head first, one carton stands for all of them, and an emptied pallet
// leaves the chute, with a replacement ordered, only when the crane removes emptied loads.
TEST_F(GyrdCraneTest, PickingTakesItemsFromTheHeadAndAnEmptiedLoadIsReplacedWhenTheCraneSaysSo)
{
    struct SCase
    {
        int nOption;
        const char* pszProduct;
        int nUnit, nWanted;
        int nPicked, nLoadsLeft, nJobs;
    };
    const SCase cases[] = {
        {0, "A", 0, 5, 5, 2, 0},   // the emptied head stays
        {1, "A", 0, 5, 5, 1, 1},   // it leaves and its replacement is ordered
        {1, "A", 0, 30, 20, 0, 1}, // fewer held than wanted: all; one rack pallet to order
        {0, "A", 1, 30, 10, 2, 0}, // by the inner of 6: at most one inner from each pallet
        {1, "B", 0, 5, 0, 2, 0},   // no such product
    };
    int nBay = 1;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(nBay);
        m_pCrane->SetGyrdOption(c.nOption);
        CGLShootConveyer* pChute = Chute(1, nBay++, 1);
        ASSERT_NE(pChute, nullptr);
        for (int nPieces : {4, 16})
        {
            auto* pPallet = AddTo<CGLPalletOfBara>(m_doc, "PALLET_");
            pPallet->SetSize(0.5f, 0.5f, 0.5f);
            auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
            pCarton->SetProductCode("A");
            pCarton->SetQuantity(nPieces);
            pCarton->SetBaraSize(0.1f, 0.1f, 0.1f);
            pCarton->SetInnerSize(0.2f, 0.2f, 0.2f);
            pCarton->SetOuterSize(0.4f, 0.3f, 0.5f);
            pCarton->SetBaraPieces(1);
            pCarton->SetInnerPieces(6);
            pCarton->SetOuterPieces(12);
            pCarton->SetInnersPerOuter(2);
            ASSERT_EQ(pPallet->AddBox(pCarton), 1);
            ASSERT_EQ(pChute->AddBox(pPallet), 1);
        }
        // The rack pallet that replaces an emptied one.
        ASSERT_TRUE(m_pCrane->AddRackPallet(Box(pChute->m_strBarCode), 2, nBay, 5));
        const std::size_t nJobsBefore = m_pCrane->GetJobQueue().size();
        const CElementList elements = m_doc.GetElements();
        const std::set<CGLElement*> before(elements.begin(), elements.end());
        CGLElement* pHead = pChute->GetWorkList().front();
        const double dTravel = pChute->GetTravel();
        int nPicked = -1;
        CGLElement* pTaken = pChute->PickItems(c.pszProduct, c.nUnit, c.nWanted, nPicked);
        EXPECT_EQ(nPicked, c.nPicked);
        EXPECT_EQ(pChute->GetTravel(), dTravel); // a load emptied by a pick did not travel
        EXPECT_EQ(static_cast<int>(pChute->GetWorkList().size()), c.nLoadsLeft);
        EXPECT_EQ(m_pCrane->GetJobQueue().size() - nJobsBefore, static_cast<std::size_t>(c.nJobs));
        EXPECT_EQ(pChute->GetBoxCount(), c.nJobs);
        EXPECT_EQ(m_doc.IsInElementList(pHead), c.nLoadsLeft == 2);
        if (c.nPicked == 0)
        {
            EXPECT_EQ(pTaken, nullptr);
            continue;
        }
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pTaken);
        ASSERT_NE(pCarton, nullptr);
        EXPECT_EQ(pCarton->GetQuantity(), c.nPicked);
        // One carton stands for the items: it is the only new element of the model.
        std::vector<CGLElement*> added;
        for (CGLElement* p : m_doc.GetElements())
            if (before.count(p) == 0)
                added.push_back(p);
        EXPECT_EQ(added, std::vector<CGLElement*>{pTaken});
        m_doc.RemoveElement(pTaken, 1);
    }
    // An empty chute gives nothing.
    int nPicked = -1;
    EXPECT_EQ(Chute(2, 1, 1)->PickItems("A", 0, 3, nPicked), nullptr);
    EXPECT_EQ(nPicked, 0);
}

// A pick that wants no items (or a count below zero) takes nothing, yet a load already left
// without items on the chute of a crane that removes emptied loads still leaves, and its
// replacement is ordered; the load that holds items keeps them all.
TEST_F(GyrdCraneTest, APickOfNoItemsStillClearsAnEmptiedLoad)
{
    m_pCrane->SetGyrdOption(1);
    int nBay = 1;
    for (int nWanted : {0, -1})
    {
        SCOPED_TRACE(nWanted);
        CGLShootConveyer* pChute = Chute(1, nBay++, 1);
        ASSERT_NE(pChute, nullptr);
        auto* pEmpty = AddTo<CGLPalletOfBara>(m_doc, "PALLET_");
        pEmpty->SetSize(0.5f, 0.5f, 0.5f);
        ASSERT_EQ(pChute->AddBox(pEmpty), 1);
        auto* pFull = AddTo<CGLPalletOfBara>(m_doc, "PALLET_");
        pFull->SetSize(0.5f, 0.5f, 0.5f);
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
        pCarton->SetProductCode("A");
        pCarton->SetQuantity(16);
        ASSERT_EQ(pFull->AddBox(pCarton), 1);
        ASSERT_EQ(pChute->AddBox(pFull), 1);
        ASSERT_TRUE(m_pCrane->AddRackPallet(Box(pChute->m_strBarCode), 2, nBay, 5));
        const std::size_t nJobsBefore = m_pCrane->GetJobQueue().size();
        int nPicked = -1;
        EXPECT_EQ(pChute->PickItems("A", 0, nWanted, nPicked), nullptr);
        EXPECT_EQ(nPicked, 0);
        EXPECT_EQ(pChute->GetWorkList(), CElementList{pFull});
        EXPECT_FALSE(m_doc.IsInElementList(pEmpty));
        EXPECT_EQ(pCarton->GetQuantity(), 16);
        EXPECT_EQ(m_pCrane->GetJobQueue().size() - nJobsBefore, 1u);
        EXPECT_EQ(pChute->GetBoxCount(), 1);
    }
}

// A chute of the crane hands its head load on in its own step: the box it ordered is counted and
// keeps the crane from planning another delivery until it arrived; a carried load deleted from
// the model orders its replacement the same way, and with nothing left to order nothing is counted.
// Pallets stored into a flow-rack cell while the model stands still (the initial inventory, a
// model being built) are laid out along the chute at once, from its far end, one behind the
// other: no chute step runs to do it.
TEST_F(GyrdCraneTest, PalletsPutIntoAChuteWhileStoppedAreLaidOutAtOnce)
{
    ASSERT_FALSE(m_doc.IsRunning());
    CGLShootConveyer* pChute = Chute(1, 2, 1);
    ASSERT_NE(pChute, nullptr);
    CGLElement* pFirst = Box("A");
    CGLElement* pSecond = Box("B");
    for (CGLElement* p : {pFirst, pSecond})
    {
        p->SetLocalRotationZ(45.0f);
        ASSERT_TRUE(m_pCrane->AddRackPallet(p, 1, 2, 1));
        EXPECT_EQ(p->GetParentDevice(), pChute);
        EXPECT_FLOAT_EQ(p->GetLocalRotationZ(), 0.0f);
    }
    ASSERT_EQ(pChute->GetWorkList().size(), 2u);
    const float fLength = pFirst->GetLength();
    ASSERT_GT(fLength, 0.0f);
    EXPECT_NEAR(pFirst->GetLocalX(), pChute->m_fLength - fLength / 2.0f, 1e-5);
    EXPECT_NEAR(pSecond->GetLocalX(), pChute->m_fLength - fLength - 0.1f * fLength - fLength / 2.0f,
                1e-5);
}

TEST_F(GyrdCraneTest, AChuteHandingOnCountsTheOrderedBoxUntilTheCraneDeliversIt)
{
    CGLShootConveyer* pChute = Chute(2, 5, 1);
    ASSERT_NE(pChute, nullptr);
    const int nCapacity = pChute->GetCapacity();
    auto* pOut = new CGLShootConveyer(0.0f, 0.0f, 0.0f, "OUT", 0, &m_doc);
    m_doc.AddElement(pOut, true);
    pChute->m_pNextDevice = pOut;
    for (const char* pszName : {"H", "T"})
    {
        CGLElement* pLoad = Box(pChute->m_strBarCode);
        pLoad->m_strName = pszName;
        ASSERT_EQ(pChute->AddBox(pLoad), 1);
    }
    pChute->PackLoads();
    CGLElement* pPallet = Box(pChute->m_strBarCode);
    ASSERT_TRUE(m_pCrane->AddRackPallet(pPallet, 2, 5, 5));
    EXPECT_EQ(pChute->GetRoomCount(0), nCapacity - 2);

    for (int i = 0; i < 200 && pOut->GetWorkList().empty(); ++i)
        pChute->TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(pOut->GetWorkList().size(), 1u);
    EXPECT_EQ(pOut->GetWorkList().front()->m_strName, "H");
    EXPECT_EQ(pChute->GetBoxCount(), 1);
    EXPECT_TRUE(pChute->HasPendingBoxes());
    EXPECT_EQ(pChute->GetRoomCount(0), 0);
    EXPECT_EQ(pChute->GetRoomCount(1), nCapacity - 1);

    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(pPallet->GetParentDevice(), pChute);
    EXPECT_EQ(pChute->GetBoxCount(), 0);
    EXPECT_EQ(pChute->GetRoomCount(0), nCapacity - 2);

    // Deleting a carried load orders the next rack pallet of the barcode.
    ASSERT_TRUE(m_pCrane->AddRackPallet(Box(pChute->m_strBarCode), 2, 6, 5));
    m_doc.RemoveElement(pChute->GetWorkList().front(), 1);
    EXPECT_EQ(pChute->GetWorkList().size(), 1u);
    EXPECT_EQ(pChute->GetBoxCount(), 1);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(pChute->GetBoxCount(), 0);
    EXPECT_EQ(pChute->GetWorkList().size(), 2u);
    // No pallet of the barcode is left: a deletion orders nothing and counts nothing.
    m_doc.RemoveElement(pChute->GetWorkList().back(), 1);
    EXPECT_EQ(pChute->GetBoxCount(), 0);
    EXPECT_EQ(pChute->GetRoomCount(0), nCapacity - 1);
}

// A load handed to a chute is reported to the crane's subscribers as shipped, as from any crane.
TEST_F(GyrdCraneTest, AHandOverToAChuteIsReportedAsShipped)
{
    struct CPartner : CGLElement
    {
        ~CPartner() override
        {
            for (CMessage* p : m_Received)
                delete p;
        }
        void ExecuteCommand(CMessage* p) override { m_Received.push_back(p); }
        std::vector<CMessage*> m_Received;
    } partner;
    partner.m_strName = "PARTNER";
    m_pCrane->AddNeighbour("PARTNER", &partner);
    auto* pSubscribe = new CMessage;
    pSubscribe->SetCommand("SetReportEvent");
    pSubscribe->SetOriginName("PARTNER");
    pSubscribe->SetSenderName("PARTNER");
    pSubscribe->SetEventName("FinishShippingToIOSection");
    pSubscribe->SetVariableParam("BarCode");
    m_pCrane->ExecuteCommand(pSubscribe);
    ASSERT_EQ(m_pCrane->GetReportList().size(), 1u);

    CGLShootConveyer* pChute = Chute(2, 6, 2);
    for (int b = 1; b <= 2; ++b)
        for (int l = 1; l <= 4; ++l)
            for (int y = 1; y <= 10; ++y)
                if (CGLShootConveyer* p = Chute(b, y, l); p != pChute)
                    p->SetCapacity(0);
    CGLElement* pPallet = Box("SHIP");
    ASSERT_TRUE(m_pCrane->AddRackPallet(pPallet, 1, 8, 5));
    auto* pJob = new CMessage;
    pJob->SetIntParam("m_nMessageType", 3);
    m_pCrane->ReceiveTransportInstruction(pJob);
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_EQ(pPallet->GetParentDevice(), pChute);
    ASSERT_EQ(partner.m_Received.size(), 1u);
    EXPECT_EQ(partner.m_Received[0]->GetCommand(), "ReportEvent");
    EXPECT_EQ(partner.m_Received[0]->GetEventName(), "FinishShippingToIOSection");
    EXPECT_EQ(partner.m_Received[0]->GetStringParam("BarCode"), "SHIP");
    auto* pReset = new CMessage;
    pReset->SetCommand("ResetMessage");
    m_pCrane->ExecuteCommand(pReset);
    EXPECT_TRUE(m_pCrane->GetReportList().empty());
}

// The chute a retrieval carries its pallet to is deleted on the way or while the crane stands at
// it: the pallet goes back into the cell it came from (a fork out at the chute draws back with
// it first) and the crane is free for its next job.
// The same when the chute goes while the crane heads for the pallet or takes it out (state 17).
TEST_F(GyrdCraneTest, APalletWhoseChuteIsDeletedOnTheWayGoesBackIntoItsCell)
{
    struct SCase
    {
        int nTrackMode, nForkState; // the fork state when the chute goes
        bool bAtChute;              // else on the way there (state 17: at the pallet's cell)
        int nMode = 18;
        int nBay = 8; // of the pallet's cell; the crane stands at bay 8 after the case before
    };
    for (const SCase& c :
         {SCase{1, 3, false}, SCase{1, 1, false}, SCase{1, 5, true}, SCase{2, 1, false},
          SCase{2, 2, true}, SCase{1, 0, false, 17, 2}, SCase{1, 2, true, 17, 2},
          SCase{2, 0, false, 17, 8}, SCase{2, 2, true, 17, 8}})
    {
        SCOPED_TRACE(testing::Message()
                     << "track mode " << c.nTrackMode << ", state " << c.nMode << ", fork "
                     << c.nForkState << (c.bAtChute ? " at the chute" : ""));
        m_pCrane->SetTrackMode(c.nTrackMode);
        CGLShootConveyer* pChute = Chute(2, 6, 2);
        for (int b = 1; b <= 2; ++b)
            for (int l = 1; l <= 4; ++l)
                for (int y = 1; y <= 10; ++y)
                    if (CGLShootConveyer* p = Chute(b, y, l); p != nullptr && p != pChute)
                        p->SetCapacity(0);
        CGLElement* pPallet = Box("SHIP");
        ASSERT_TRUE(m_pCrane->AddRackPallet(pPallet, 1, c.nBay, 5));
        auto* pJob = new CMessage;
        pJob->SetIntParam("m_nMessageType", 3);
        m_pCrane->ReceiveTransportInstruction(pJob);
        for (int i = 0; i < 3000 && !(m_pCrane->GetCraneMode() == c.nMode &&
                                      m_pCrane->GetForkState() == c.nForkState &&
                                      (m_pCrane->HasArrived() != 0) == c.bAtChute);
             ++i)
            m_pCrane->TransferStep(0.05f, 0, nullptr);
        ASSERT_EQ(m_pCrane->GetCraneMode(), c.nMode);
        ASSERT_EQ(m_pCrane->GetForkState(), c.nForkState);
        ASSERT_EQ(m_pCrane->GetPlatformLoad(), c.nMode == 18 ? pPallet : nullptr);
        m_doc.SelectElement(pChute);
        m_doc.OnDelete();

        ASSERT_TRUE(RunUntilIdle());
        EXPECT_EQ(m_pCrane->GetPlatformLoad(), nullptr);
        EXPECT_EQ(m_pCrane->GetCell(1, c.nBay, 5), pPallet);
        EXPECT_EQ(pPallet->GetParentDevice(), m_pCrane);
        m_doc.SelectElement(pPallet);
        m_doc.OnDelete();
        ASSERT_EQ(m_pCrane->BuildFlowRacks(), 1);
    }
}

// A retrieval heads for the bay its message names, in front by half the platform, or by half
// the pallet along the aisle on a sliding platform, also when it fetches a pallet by name.
TEST_F(GyrdCraneTest, ARetrievalHeadsForItsJobBayByTheForkKind)
{
    CGLElement* pNamed = Box("N");
    pNamed->m_strName = "NAMED";
    ASSERT_TRUE(m_pCrane->AddRackPallet(pNamed, 1, 8, 5));
    ASSERT_TRUE(m_pCrane->AddRackPallet(Box("C"), 1, 6, 5));
    for (int nTrackMode : {1, 2})
    {
        SCOPED_TRACE(nTrackMode);
        m_pCrane->SetTrackMode(nTrackMode);
        CMessage job;
        job.SetIntParam("m_nMessageType", 3);
        job.SetIntParam("m_nCraneBankDestination", 1);
        job.SetIntParam("m_nCraneBayDestination", 6);
        job.SetIntParam("m_nCraneLevelDestination", 5);
        job.SetStringParam("m_strPalletName", "NAMED");
        ASSERT_EQ(m_pCrane->ReceiveJobMessage(&job, 0.05f, 0, nullptr), 1);
        const float fBay = 6 * 1.1f - 0.55f;
        EXPECT_FLOAT_EQ(m_pCrane->GetTravelTarget(),
                        fBay + (nTrackMode == 1 ? 0.6f : m_pCrane->PalletLoadLength(pNamed) / 2));
        m_pCrane->SetCraneMode(0);
    }
}

// A run reset takes the run's loads off the chutes; it orders no replacement for them, so after
// the reset the chute has no box pending and the crane no job, and the chute takes pallets of its
// barcode again.
TEST_F(GyrdCraneTest, ARunResetOrdersNoReplacementForTheLoadsItTakesOffAChute)
{
    CGLShootConveyer* pChute = Chute(1, 3, 1);
    ASSERT_NE(pChute, nullptr);
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(pChute->AddBox(Box(pChute->m_strBarCode)), 1);
    ASSERT_TRUE(m_pCrane->AddRackPallet(Box(pChute->m_strBarCode), 2, 3, 5));
    const std::size_t nJobsBefore = m_pCrane->GetJobQueue().size();
    m_doc.OnSimulationReset();
    EXPECT_TRUE(pChute->GetWorkList().empty());
    EXPECT_EQ(pChute->GetBoxCount(), 0);
    EXPECT_EQ(pChute->GetRoomCount(0), pChute->GetCapacity());
    EXPECT_EQ(m_pCrane->GetJobQueue().size(), nJobsBefore);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(pChute->GetBoxCount(), 0);
    // Outside a reset a deleted carried load is still replaced.
    ASSERT_EQ(pChute->AddBox(Box(pChute->m_strBarCode)), 1);
    ASSERT_TRUE(m_pCrane->AddRackPallet(Box(pChute->m_strBarCode), 2, 4, 5));
    m_doc.RemoveElement(pChute->GetWorkList().front(), 1);
    EXPECT_EQ(pChute->GetBoxCount(), 1);
    // The next run reset forgets that ordered box: the chute is open to deliveries again.
    m_doc.OnSimulationReset();
    EXPECT_EQ(pChute->GetBoxCount(), 0);
    EXPECT_EQ(pChute->GetRoomCount(0), pChute->GetCapacity());
}

// A load handed to a crane whose platform holds one is refused, with flow racks and without; with
// them the arrival is traced. A run reset leaves the fork out on side 1 and the platform's load
// length 0.
TEST(CGLGyrdCrane, ATakenPlatformRefusesALoadAndARunResetPutsTheForkOut)
{
    for (int nMode : {0, 1})
    {
        SCOPED_TRACE(nMode);
        CTestDocServices doc;
        CGLPallet first, second;
        first.m_strName = "P1";
        second.m_strName = "P2";
        {
            CGLGyrdCrane crane;
            crane.SetDocument(&doc);
            crane.SetFlowRackMode(nMode);
            ASSERT_TRUE(crane.TakeLoad(&first));
            EXPECT_EQ(crane.GetPlatformLoad(), &first);
            EXPECT_FALSE(crane.TakeLoad(&second));
            EXPECT_EQ(crane.GetPlatformLoad(), &first);
            int nArrivals = 0;
            for (const CTestDocServices::STrace& t : doc.m_Trace)
                if (t.m_nKind == 1 && t.m_strText == LogTextArrivedAtHere("P1"))
                    ++nArrivals;
            EXPECT_EQ(nArrivals, nMode);
            crane.SetCraneMode(0);
            crane.m_pHeldObject2 = nullptr;
            first.SetParentLink(nullptr);
        }
    }
    CGLGyrdCrane crane;
    crane.m_bForkExtended = 0;
    crane.m_nForkSide = 2;
    crane.m_fPlatformLoadLength = 1.5f;
    crane.ResetForRun();
    EXPECT_EQ(crane.m_bForkExtended, 1);
    EXPECT_EQ(crane.m_nForkSide, 1);
    EXPECT_EQ(crane.m_fPlatformLoadLength, 0.0f);
}

// A transfer from a rack cell to the chute of the pallet's bar code, saved at each moment of its
// take and its put-away and opened again, runs on as the unsaved crane does, step for step: the
// pallet ends in the chute and the chute's ordered box is counted off.
TEST(CGLGyrdCraneReopened, ATransferSavedMidWayRunsOnAsTheUnsavedCopy)
{
    struct SCase
    {
        int nCraneMode, nForkState; // the moment the model is saved
    };
    for (const SCase& c : {SCase{12, 0}, SCase{12, 2}, SCase{6, 3}, SCase{6, 1}, SCase{6, 4},
                           SCase{6, 2}, SCase{6, 5}})
    {
        SCOPED_TRACE(::testing::Message() << c.nCraneMode << " " << c.nForkState);
        CQoremuDoc built;
        auto* pCrane = new CGLGyrdCrane;
        pCrane->m_strName = "GYRD_1";
        pCrane->SetDocument(&built);
        built.AddElement(pCrane, true);
        pCrane->SetFlowRackMode(1);
        ASSERT_EQ(pCrane->BuildFlowRacks(), 1);
        auto* pChute = dynamic_cast<CGLShootConveyer*>(pCrane->GetCell(2, 5, 1));
        ASSERT_NE(pChute, nullptr);
        CGLElement* pPallet = built.CreatePallet();
        pPallet->m_strName = "R";
        pPallet->m_strBarCode = pChute->m_strBarCode;
        ASSERT_TRUE(pCrane->AddRackPallet(pPallet, 2, 5, 5));
        ASSERT_EQ(pChute->RequestReplenishment(), 1);
        int nStep = 0;
        for (; nStep < 5000 &&
               !(pCrane->GetCraneMode() == c.nCraneMode && pCrane->GetForkState() == c.nForkState);
             ++nStep)
            pCrane->TransferStep(0.02f, 0, nullptr);
        ASSERT_LT(nStep, 5000);
        CQoremuDoc doc;
        std::string strError;
        ASSERT_TRUE(ReadBackModel(built, doc, strError)) << strError;
        auto* pRead = FirstElementOf<CGLGyrdCrane>(doc);
        ASSERT_NE(pRead, nullptr);
        auto* pReadChute = dynamic_cast<CGLShootConveyer*>(pRead->GetCell(2, 5, 1));
        ASSERT_NE(pReadChute, nullptr);
        // The pallet ordered to its chute stays held for that transfer: no second order finds it.
        EXPECT_EQ(pRead->FindRackPalletByBarCode(pChute->m_strBarCode), nullptr);
        for (int i = 0; i < 5000 && !(pCrane->IsIdle() && pRead->IsIdle() &&
                                      pCrane->GetForkState() == 0 && pRead->GetForkState() == 0);
             ++i)
        {
            pCrane->TransferStep(0.02f, 0, nullptr);
            pRead->TransferStep(0.02f, 0, nullptr);
            ASSERT_EQ(pRead->GetCraneMode(), pCrane->GetCraneMode()) << i;
            ASSERT_EQ(pRead->GetForkState(), pCrane->GetForkState()) << i;
            ASSERT_NEAR(pRead->GetTravelPosition(), pCrane->GetTravelPosition(), 1e-5) << i;
            ASSERT_NEAR(pRead->GetLiftPosition(), pCrane->GetLiftPosition(), 1e-5) << i;
        }
        EXPECT_TRUE(pRead->IsIdle());
        EXPECT_EQ(pRead->GetPlatformLoad(), nullptr);
        EXPECT_EQ(pRead->GetCell(2, 5, 5), nullptr);
        ASSERT_EQ(pReadChute->m_WorkList.size(), 1u);
        EXPECT_EQ(pReadChute->m_WorkList.front()->m_strName, "R");
        EXPECT_EQ(pReadChute->GetBoxCount(), 0);
        ASSERT_EQ(pChute->m_WorkList.size(), 1u);
        EXPECT_EQ(pChute->GetBoxCount(), 0);
    }
}

// The pallet a chute ordered is deleted from the model before the crane set out, while it goes for
// it (on the way, or with the fork going out at the cell) or carries it to the chute: the job
// ends with the platform empty, the chute no longer counts the pallet as on order, and the crane
// carries the next pallet the chute orders.
TEST_F(GyrdCraneTest, AnOrderedPalletDeletedOnTheWayEndsTheTransferAndTheNextOrderIsServed)
{
    // In the rack, waiting for the crane or under the fork, or on the platform to the chute.
    for (const auto& [nMode, nForkState] : {std::pair{0, 0}, {12, 0}, {12, 2}, {6, -1}})
    {
        SCOPED_TRACE(testing::Message() << "mode " << nMode << ", fork " << nForkState);
        CGLShootConveyer* pChute = Chute(2, 5, 1);
        CGLElement* pPallet = Box(pChute->m_strBarCode);
        ASSERT_TRUE(m_pCrane->AddRackPallet(pPallet, 2, 5, 5));
        ASSERT_EQ(pChute->RequestReplenishment(), 1);
        ASSERT_EQ(pChute->GetBoxCount(), 1);
        for (int i = 0; i < 3000 && nMode != 0 &&
                        !(m_pCrane->GetCraneMode() == nMode &&
                          (nForkState < 0 || m_pCrane->GetForkState() == nForkState));
             ++i)
            m_pCrane->TransferStep(0.05f, 0, nullptr);
        ASSERT_EQ(m_pCrane->GetCraneMode(), nMode);
        ASSERT_EQ(m_pCrane->GetPlatformLoad() == pPallet, nMode == 6);
        m_doc.SelectElement(pPallet);
        m_doc.OnDelete();
        ASSERT_TRUE(RunUntilIdle());
        EXPECT_EQ(m_pCrane->GetPlatformLoad(), nullptr);
        EXPECT_EQ(pChute->GetBoxCount(), 0);

        CGLElement* pNext = Box(pChute->m_strBarCode);
        ASSERT_TRUE(m_pCrane->AddRackPallet(pNext, 2, 6, 5));
        ASSERT_EQ(pChute->RequestReplenishment(), 1);
        ASSERT_TRUE(RunUntilIdle());
        EXPECT_EQ(pNext->GetParentDevice(), pChute);
        EXPECT_EQ(m_pCrane->GetCell(2, 6, 5), nullptr);
        m_doc.SelectElement(pNext);
        m_doc.OnDelete();
    }
}

// The user's add-pallet commands of the crane's racks give a pallet no cell: the storing rule
// finds one, which on a crane with flow racks may be a chute's cell with a free place. The
// pallet then goes into that chute, as a load stored there does, and the chute stays in its
// cell: the model saved and opened again has the pallet where it was put.
TEST_F(GyrdCraneTest, APalletAddedToARackByTheCommandGoesIntoTheChuteOfItsCellAndStaysOverASave)
{
    for (const unsigned nCommand : {32838u, 32839u})
    {
        SCOPED_TRACE(nCommand);
        CGLElement* pPallet = ElementAddedByCommand(m_doc, m_pCrane, nCommand);
        ASSERT_NE(pPallet, nullptr) << "the command adds a pallet";
        const int nBank = pPallet->m_nBank, nBay = pPallet->m_nBay, nLevel = pPallet->m_nLevel;
        CGLShootConveyer* pChute = Chute(nBank, nBay, nLevel);
        ASSERT_NE(pChute, nullptr)
            << "the storing rule chose a chute cell " << nBank << "-" << nBay << "-" << nLevel;
        EXPECT_EQ(pPallet->GetParentDevice(), pChute);
        const CElementList& chuteLoads = pChute->GetWorkList();
        EXPECT_NE(std::find(chuteLoads.begin(), chuteLoads.end(), pPallet), chuteLoads.end());

        CQoremuDoc opened;
        std::string strError;
        ASSERT_TRUE(OpenSavedAndStepOnce(m_doc, opened, strError)) << strError;
        CGLElement* pOpened = opened.FindElement(pPallet->GetName());
        ASSERT_NE(pOpened, nullptr) << "the pallet is lost by the save";
        ASSERT_NE(pOpened->GetParentDevice(), nullptr);
        EXPECT_EQ(pOpened->GetParentDevice()->GetName(), pChute->GetName());
        opened.CloseDocument();
    }
}
