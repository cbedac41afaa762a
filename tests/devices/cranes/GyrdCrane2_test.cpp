#include "../../support/LoadedObjects.h"
#include "../../support/ModelTrace.h"
#include "control/GLIOSection2.h"
#include "devices/conveyors/GLShootConveyer.h"
#include "devices/cranes/GLGyrdCrane.h"
#include "devices/cranes/GLGyrdCrane2.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "platform/Random.h"
#include "tests/support/OpenedModel.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// A storage-system double-carriage crane of 2 x 12 x 5 cells in a document.
class GyrdCrane2Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pCrane = new CGLGyrdCrane2;
        m_pCrane->m_strName = "GYRD2_1";
        m_pCrane->SetDocument(&m_doc);
        m_doc.AddElement(m_pCrane, true);
    }
    void BuildChutes()
    {
        m_pCrane->SetFlowRackMode(1);
        m_pCrane->m_FlowRacks.m_nFlowRackLevels = 2;
        ASSERT_EQ(m_pCrane->BuildFlowRacks(), 1);
    }
    CGLShootConveyer* Chute(int nBank, int nBay, int nLevel) const
    {
        return dynamic_cast<CGLShootConveyer*>(m_pCrane->GetCell(nBank, nBay, nLevel));
    }
    // The output section "OUT" of the crane.
    CGLIOSection2* AttachOut()
    {
        auto* pOut = new CGLIOSection2;
        pOut->m_strName = "OUT";
        pOut->SetDocument(&m_doc);
        m_doc.AddElement(pOut, true);
        pOut->SetMode(1);
        EXPECT_TRUE(m_pCrane->AttachIOSection(pOut));
        return pOut;
    }
    // A new pallet in cell (2, 7, 4) and a planned retrieval of it naming "OUT".
    CGLElement* QueueRetrievalOfANewPallet()
    {
        CGLElement* pPallet = m_doc.CreatePallet();
        pPallet->SetLocation(2, 7, 4);
        EXPECT_TRUE(m_pCrane->AddRackPallet2(pPallet));
        auto* p = new CMessage;
        p->SetIntParam("m_nMessageType", 3);
        p->SetIntParam("m_nNyuSyukoMode", 3);
        p->SetStringParam("m_strDestinationElementName", "OUT");
        p->SetIntParam("m_nCraneBankDestination", 2);
        p->SetIntParam("m_nCraneBayDestination", 7);
        p->SetIntParam("m_nCraneLevelDestination", 4);
        m_pCrane->ReceiveTransportInstruction(p);
        return pPallet;
    }
    CQoremuDoc m_doc;
    CGLGyrdCrane2* m_pCrane = nullptr;
};
} // namespace

TEST(CGLGyrdCrane2, ANewCraneHasThreeSpansOfFourBays)
{
    // Placed as the user places it, through the document's creation command.
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnCreationCommand(33867));
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 1u);
    auto* pPlaced = dynamic_cast<CGLGyrdCrane2*>(doc.GetElements().front());
    ASSERT_NE(pPlaced, nullptr);
    CGLGyrdCrane2& crane = *pPlaced;
    EXPECT_EQ(crane.GetBayCount(), 12);
    EXPECT_EQ(crane.GetCellCount(), 2 * 12 * 5);
    EXPECT_EQ(crane.GetTrackMode(), 1);
    EXPECT_EQ(crane.GetFlowRackMode(), 0);
    ASSERT_EQ(crane.GetBaySections().size(), 3u);
    for (float f : crane.GetBaySections())
        EXPECT_FLOAT_EQ(f, 4.4f);
    EXPECT_FLOAT_EQ(crane.m_fLength, 13.2f);
    // It is not a storage-system crane of the single kind: chutes never ask it for transfers.
    EXPECT_FALSE(crane.IsKindOf(RUNTIME_CLASS(CGLGyrdCrane)));
    EXPECT_TRUE(crane.IsKindOf(RUNTIME_CLASS(CGLZephMultiCrane)));
    CPropertyList list;
    crane.GetStandardProperties(list);
    ASSERT_GE(list.GetCount(), 4);
    const int n = list.GetCount();
    EXPECT_EQ(list.GetAt(n - 4)->GetName(), "DoubleFork");
    EXPECT_EQ(list.GetAt(n - 3)->GetName(), "DoubleRack");
    EXPECT_EQ(list.GetAt(n - 2)->GetName(), "SpanCount");
    EXPECT_EQ(list.GetAt(n - 1)->GetName(), "SpanCellCount");
    // A new span count waits for a rebuild; the spans are not compared with the bays.
    crane.SetSpanCount(2);
    EXPECT_EQ(crane.GetBaySections().size(), 3u);
    crane.RebuildBaySections();
    ASSERT_EQ(crane.GetBaySections().size(), 2u);
    EXPECT_FLOAT_EQ(crane.GetBaySections()[0] + crane.GetBaySections()[1], 8 * 1.1f);
    EXPECT_FLOAT_EQ(crane.m_fLength, 13.2f);
}

TEST(CGLGyrdCrane2, RecordsKeepTheTwelveValuesAndIgnoreTheVersionWord)
{
    CGLGyrdCrane2 crane;
    crane.SetFlowRackMode(1);
    crane.m_FlowRacks.m_nFlowRackCapacity = 7;
    crane.m_FlowRacks.m_fFlowRackSlope = 3.5f;
    crane.SetChuteStoring(0);
    crane.SetSpanCount(2);
    crane.SetSpanCellCount(6);
    CArchive out;
    out.WriteObject(&crane);
    const std::vector<std::uint8_t> bytes = out.GetBuffer();
    struct SCase
    {
        std::int32_t nVersion, nSpans;
        bool bRead;
    };
    for (const SCase& c :
         {SCase{1, 2, true}, SCase{5, 2, true}, SCase{1, -1, false}, SCase{1, 20000, false}})
    {
        SCOPED_TRACE(c.nVersion * 100000 + c.nSpans);
        std::vector<std::uint8_t> patched = bytes;
        // The twelve values end the record: the version word first, the span counts last.
        std::memcpy(&patched[patched.size() - 48], &c.nVersion, 4);
        std::memcpy(&patched[patched.size() - 8], &c.nSpans, 4);
        CArchive in(patched);
        if (!c.bRead)
        {
            EXPECT_THROW(std::unique_ptr<CObject>(in.ReadObject(nullptr)), CArchiveException);
            LeaveLoadedToTest(in);
            continue;
        }
        std::unique_ptr<CObject> p(in.ReadObject(nullptr));
        LeaveLoadedToTest(in, {p.get()});
        auto* pRead = dynamic_cast<CGLGyrdCrane2*>(p.get());
        ASSERT_NE(pRead, nullptr);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(pRead->GetFlowRackMode(), 1);
        EXPECT_EQ(pRead->m_FlowRacks.m_nFlowRackCapacity, 7);
        EXPECT_FLOAT_EQ(pRead->m_FlowRacks.m_fFlowRackSlope, 3.5f);
        EXPECT_EQ(pRead->m_FlowRacks.m_nChuteStoring, 0);
        EXPECT_EQ(pRead->GetSpanCount(), 2);
        EXPECT_EQ(pRead->GetSpanCellCount(), 6);
        // The spans were set without a rebuild: the crane reads back the three sections it was
        // saved with, and the spans read give new ones only at the next rebuild.
        EXPECT_EQ(pRead->GetBaySections(), (std::vector<float>(3, 4 * 1.1f)));
        pRead->RebuildBaySections();
        EXPECT_EQ(pRead->GetBaySections(), (std::vector<float>(2, 6 * 1.1f)));
    }
}

// The run reset is the double-carriage crane's, then the storage-system crane's: the fork stands
// out on side 1 over an empty platform; the settings and spans stay.
TEST_F(GyrdCrane2Test, ARunResetPutsTheForkOutOnSideOneAndKeepsTheSettings)
{
    CGLGyrdCrane2& c = *m_pCrane;
    c.SetFlowRackMode(1);
    c.SetSpanCount(2);
    c.m_bForkExtended = 0;
    c.m_nForkSide = 2;
    c.m_fPlatformLoadLength = 1.5f;
    c.m_bEndBay1 = 1;
    c.m_nTargetBay2 = 7;
    m_doc.OnSimulationReset();
    EXPECT_EQ(c.m_bForkExtended, 1);
    EXPECT_EQ(c.m_nForkSide, 1);
    EXPECT_FLOAT_EQ(c.m_fPlatformLoadLength, 0.0f);
    EXPECT_EQ(c.m_bEndBay1, 0);
    EXPECT_EQ(c.m_nTargetBay2, 0);
    EXPECT_EQ(c.GetFlowRackMode(), 1);
    EXPECT_EQ(c.GetSpanCount(), 2);
}

TEST_F(GyrdCrane2Test, CarriageJobsByTypeAndTransfersOfCarriageOne)
{
    struct SCase
    {
        int t1, t2, nCarriage;
    };
    // Storing into a cell is type 2; 4 and unknown types start nothing, also for carriage 2
    // when carriage 1's type is no transfer.
    for (const SCase& c : {SCase{4, 0, 0}, SCase{4, 5, 1}, SCase{0, 99, 1}})
    {
        CMessage m;
        m.SetIntParam("m_nMessageType", c.t1);
        m.SetIntParam("m_nMessageType2", c.t2);
        m_pCrane->m_nJobMessageType = c.t1;
        EXPECT_EQ(m_pCrane->ReceiveCarriageJob(&m, c.nCarriage), 0);
        EXPECT_EQ(m_pCrane->GetCraneMode(), 0);
    }
    // A job a maker accepts starts the mast's travel to the carriage's targets at once.
    {
        CMessage m;
        m.SetIntParam("m_nMessageType", 2);
        m.SetIntParam("m_nBank", 1);
        m.SetIntParam("m_nBay", 6);
        m.SetIntParam("m_nLevel", 3);
        ASSERT_EQ(m_pCrane->ReceiveCarriageJob(&m, 0), 1);
        EXPECT_EQ(m_pCrane->GetCraneMode(), 5);
        EXPECT_DOUBLE_EQ(m_pCrane->m_TravelMotion.m_dTarget, m_pCrane->m_fTravelTarget);
        EXPECT_DOUBLE_EQ(m_pCrane->m_LiftMotion.m_dTarget, m_pCrane->m_fLiftTarget);
        EXPECT_EQ(std::pair(m_pCrane->m_bTravelArrived, m_pCrane->m_bLiftArrived), std::pair(0, 0));
        m_pCrane->ClearJob1();
    }
    // A carriage-2 call of no own type runs carriage 1's transfer.
    CMessage t;
    t.SetIntParam("m_nMessageType", 8);
    t.SetIntParam("m_nMessageType2", 0);
    m_pCrane->m_nJobMessageType = 8;
    EXPECT_EQ(m_pCrane->ReceiveCarriageJob(&t, 1), 1);
    EXPECT_EQ(m_pCrane->GetCraneMode(), 6);
    // ... and refused for a cell outside the rack.
    t.SetIntParam("m_nCraneBankDestination", 9);
    t.SetIntParam("m_nCraneBayDestination", 1);
    t.SetIntParam("m_nCraneLevelDestination", 1);
    EXPECT_EQ(m_pCrane->ReceiveCarriageJob(&t, 1), 0);
}

TEST_F(GyrdCrane2Test, ChutesStayWhenTheRackIsClearedAndTakeTheirLoads)
{
    BuildChutes();
    ASSERT_NE(Chute(1, 2, 1), nullptr);
    const std::size_t nChutes = m_pCrane->m_WorkList.size() + m_pCrane->m_WorkList2.size();
    for (int nBay : {4, 5, 6})
    {
        CGLElement* p = m_doc.CreatePallet();
        p->SetLocation(1, nBay, 4);
        ASSERT_TRUE(m_pCrane->AddRackPallet1(p));
    }
    EXPECT_EQ(m_pCrane->m_WorkList.size() + m_pCrane->m_WorkList2.size(), nChutes + 3);
    m_pCrane->ClearRack();
    EXPECT_EQ(m_pCrane->m_WorkList.size() + m_pCrane->m_WorkList2.size(), nChutes);
    EXPECT_NE(Chute(1, 2, 1), nullptr);

    // A load named for a chute is carried there and put into it.
    m_pCrane->SetTrackMode(0);
    CGLElement* pLoad = m_doc.CreatePallet();
    pLoad->m_strBarCode = Chute(1, 2, 1)->m_strBarCode;
    ASSERT_TRUE(m_pCrane->TakeLoad(pLoad));
    EXPECT_EQ(pLoad->m_nBank, 1);
    EXPECT_EQ(pLoad->m_nBay, 2);
    EXPECT_EQ(pLoad->m_nLevel, 1);
    EXPECT_EQ(m_pCrane->GetCraneMode(), 6);
    // While platform 1 holds it a second load stays where it is.
    CGLElement* pSecond = m_doc.CreatePallet();
    EXPECT_FALSE(m_pCrane->TakeLoad(pSecond));
    m_pCrane->m_bTravelArrived = m_pCrane->m_bLiftArrived = 1;
    EXPECT_TRUE(m_pCrane->SendFinishStoring());
    EXPECT_EQ(m_pCrane->GetPlatformLoad1(), nullptr);
    EXPECT_EQ(m_pCrane->GetCraneMode(), 0);
    ASSERT_EQ(Chute(1, 2, 1)->GetWorkList().size(), 1u);
    EXPECT_EQ(Chute(1, 2, 1)->GetWorkList().front(), pLoad);
    m_doc.RemoveElement(pSecond, 1);
}

// Without flow racks a load on platform 1 is no refusal by itself: the double-carriage crane's
// hand-in gives a second load to carriage 2 of a running pair job waiting at the entry.
TEST_F(GyrdCrane2Test, ALoadOnPlatformOneLeavesTheHandInToTheDoubleCarriageCrane)
{
    CGLGyrdCrane2& c = *m_pCrane;
    CGLElement* pFirst = m_doc.CreatePallet();
    c.m_pHeldObject2 = pFirst;
    c.m_nCraneMode = 6;
    c.m_nCraneMode2 = 5;
    c.m_nTargetBank2 = 2;
    c.m_nTargetBay2 = 5;
    c.m_nTargetLevel2 = 3;
    c.m_bEscapeOut = 8; // a pair storing job runs
    CGLElement* pSecond = m_doc.CreatePallet();
    ASSERT_TRUE(c.TakeLoad(pSecond));
    EXPECT_EQ(c.GetPlatformLoad1(), pFirst);
    EXPECT_EQ(c.GetPlatformLoad2(), pSecond);
    EXPECT_EQ(c.GetCraneMode2(), 6);
    // With no pair job running the double-carriage crane refuses it.
    c.m_pHeldObject1 = nullptr;
    c.m_nCraneMode2 = 5;
    c.m_bEscapeOut = 3;
    EXPECT_FALSE(c.TakeLoad(pSecond));
    c.m_pHeldObject1 = c.m_pHeldObject2 = nullptr;
}

TEST_F(GyrdCrane2Test, TheChuteApproachEndsAtTheChutesBay)
{
    BuildChutes();
    CGLElement* pPallet = m_doc.CreatePallet();
    pPallet->SetLocation(2, 7, 4);
    ASSERT_TRUE(m_pCrane->AddRackPallet2(pPallet));
    m_pCrane->SetCraneMode(17);
    m_pCrane->m_pJobPallet = pPallet;
    m_pCrane->m_pJobTarget = Chute(1, 3, 2);
    ASSERT_NE(m_pCrane->m_pJobTarget, nullptr);
    ASSERT_TRUE(m_pCrane->StartChuteApproach());
    EXPECT_FLOAT_EQ(m_pCrane->m_fTravelTarget, 3.3f);
    EXPECT_EQ(m_pCrane->GetCraneMode(), 18);
    EXPECT_EQ(m_pCrane->GetPlatformLoad1(), pPallet);
}

// A transfer instruction is planned like any other: the pallet it names leaves its rack cell
// and is put into the chute of its bar code by carriage 1's transfer makers.
TEST_F(GyrdCrane2Test, ATransferInstructionCarriesARackPalletIntoItsChute)
{
    BuildChutes();
    auto* pOut = new CGLIOSection2;
    pOut->m_strName = "OUT";
    pOut->SetDocument(&m_doc);
    m_doc.AddElement(pOut, true);
    pOut->SetMode(1);
    ASSERT_TRUE(m_pCrane->AttachIOSection(pOut));
    CGLElement* pPallet = m_doc.CreatePallet();
    pPallet->m_strName = "P1";
    pPallet->m_strBarCode = Chute(1, 2, 1)->m_strBarCode;
    pPallet->SetLocation(2, 7, 4);
    ASSERT_TRUE(m_pCrane->AddRackPallet2(pPallet));
    auto instruction = [](int nType)
    {
        auto* p = new CMessage;
        p->SetIntParam("m_nMessageType", nType);
        p->SetIntParam("m_nNyuSyukoMode", 3);
        p->SetStringParam("m_strDestinationElementName", "OUT");
        p->SetIntParam("m_nCraneBankDestination", 2);
        p->SetIntParam("m_nCraneBayDestination", 7);
        p->SetIntParam("m_nCraneLevelDestination", 4);
        p->SetStringParam("m_strPalletName", "P1");
        return p;
    };
    // Both transfer types are accepted and planned into a job that keeps their type and cell.
    for (int nType : {7, 8})
    {
        SCOPED_TRACE(nType);
        std::unique_ptr<CMessage> p(instruction(nType));
        EXPECT_TRUE(m_pCrane->ReserveInstruction(p.get()));
        EXPECT_TRUE(m_pCrane->CheckFrontCells(p.get()));
        std::unique_ptr<CMessage> pJob(m_pCrane->BuildPlainJob(p.get()));
        EXPECT_EQ(pJob->GetIntParam("m_nMessageType"), nType);
        EXPECT_EQ(pJob->GetIntParam("m_nCraneBayDestination"), 7);
        EXPECT_EQ(pJob->GetStringParam("m_strPalletName"), "P1");
    }
    m_pCrane->ReceiveTransportInstruction(instruction(7));
    bool bPicked = false;
    int i = 0;
    for (; i < 5000; ++i)
    {
        m_pCrane->TransferStep(0.05f, 0, nullptr);
        bPicked = bPicked || m_pCrane->GetPlatformLoad1() == pPallet;
        if (bPicked && m_pCrane->GetCraneMode() == 0 && m_pCrane->m_ActionList.empty() &&
            m_pCrane->GetForkState() == 0)
            break;
    }
    EXPECT_LT(i, 5000);
    EXPECT_TRUE(m_pCrane->m_InstructionQueue.empty());
    EXPECT_EQ(m_pCrane->GetCell(2, 7, 4), nullptr);
    ASSERT_EQ(Chute(1, 2, 1)->GetWorkList().size(), 1u);
    EXPECT_EQ(Chute(1, 2, 1)->GetWorkList().front(), pPallet);
}

// Two pallets relocated together go, as one relocated alone does, to the chutes their bar codes
// name rather than to the cells the job gave the carriages.
TEST_F(GyrdCrane2Test, BothForksRelocateTwoPalletsToTheChutesOfTheirBarCodes)
{
    BuildChutes();
    CGLGyrdCrane2& c = *m_pCrane;
    c.SetDoubleFork(1);
    c.SetTrackMode(1);
    CGLElement* pFirst = m_doc.CreatePallet();
    CGLElement* pSecond = m_doc.CreatePallet();
    pFirst->m_strBarCode = Chute(1, 2, 1)->m_strBarCode;
    pSecond->m_strBarCode = Chute(2, 3, 2)->m_strBarCode;
    pFirst->SetLocation(1, 6, 3);
    pSecond->SetLocation(1, 5, 3);
    ASSERT_TRUE(c.AddRackPallet1(pFirst));
    ASSERT_TRUE(c.AddRackPallet1(pSecond));
    c.m_nCraneMode = c.m_nCraneMode2 = 12;
    c.m_pJobPallet = pFirst;
    c.m_pJobPallet2 = pSecond;
    c.m_nJobBank = c.m_nJobBank2 = 2;
    c.m_nJobBay = 8;
    c.m_nJobBay2 = 7;
    c.m_nJobLevel = c.m_nJobLevel2 = 4;
    c.m_bTravelArrived = c.m_bLiftArrived = 1;
    c.m_bActionDone = 0;
    for (int i = 0; i < 2000 && !c.m_bActionDone; ++i)
    {
        float fDt = 0.05f;
        c.LoadBoth(fDt);
    }
    ASSERT_EQ(c.m_bActionDone, 1);
    EXPECT_EQ(c.GetCraneMode(), 6);
    EXPECT_EQ(c.GetCraneMode2(), 6);
    EXPECT_EQ(pFirst->m_nBank * 100 + pFirst->m_nBay * 10 + pFirst->m_nLevel, 121);
    EXPECT_EQ(pSecond->m_nBank * 100 + pSecond->m_nBay * 10 + pSecond->m_nLevel, 232);
    EXPECT_FLOAT_EQ(c.GetLiftTarget(), c.LevelPosition(1) - c.GetCraneBaseHeight());
}

// Carriage 1 puts a load into a chute when the load's width fits the room the chute offers,
// however long it is, and stores a load into its cell while platform 2 holds another.
TEST_F(GyrdCrane2Test, APutDownMeasuresTheLoadsWidthAndIgnoresPlatformTwo)
{
    BuildChutes();
    CGLGyrdCrane2& c = *m_pCrane;
    struct SCase
    {
        float fWidthOverRoom, fLengthOverRoom;
        bool bDelivered;
    };
    // An empty chute offers its own length.
    int nBay = 3;
    for (const SCase& k :
         {SCase{-0.5f, 1.0f, true}, SCase{0.0f, -2.0f, true}, SCase{0.1f, -2.0f, false}})
    {
        SCOPED_TRACE(nBay);
        CGLShootConveyer* pChute = Chute(1, nBay++, 1);
        ASSERT_NE(pChute, nullptr);
        const float fRoom = pChute->GetFreeRoom(&c, nullptr);
        CGLElement* pLoad = m_doc.CreatePallet();
        pLoad->m_fWidth = fRoom + k.fWidthOverRoom;
        pLoad->m_fLength = fRoom + k.fLengthOverRoom;
        c.m_pHeldObject2 = pLoad;
        c.m_nCraneMode = 18;
        c.m_pJobTarget = pChute;
        c.m_nForkState = 10;
        c.m_bTravelArrived = c.m_bLiftArrived = 1;
        EXPECT_TRUE(c.SendFinishStoring());
        EXPECT_EQ(c.GetPlatformLoad1() == nullptr, k.bDelivered);
        EXPECT_EQ(c.GetCraneMode(), k.bDelivered ? 0 : 18);
        EXPECT_EQ(pChute->GetWorkList().size(), k.bDelivered ? 1u : 0u);
        if (!k.bDelivered)
        {
            c.m_pHeldObject2 = nullptr;
            m_doc.RemoveElement(pLoad, 1);
        }
    }

    CGLElement* pFirst = m_doc.CreatePallet();
    CGLElement* pSecond = m_doc.CreatePallet();
    pFirst->SetLocation(1, 9, 4);
    c.m_pHeldObject2 = pFirst;
    c.m_pHeldObject1 = pSecond;
    c.m_nCraneMode = 6;
    c.m_nForkState = 10;
    EXPECT_TRUE(c.SendFinishStoring());
    EXPECT_EQ(c.GetCell(1, 9, 4), pFirst);
    EXPECT_EQ(c.GetPlatformLoad1(), nullptr);
    EXPECT_EQ(c.GetCraneMode(), 0);
    EXPECT_EQ(c.m_pHeldObject1, pSecond);
    c.m_pHeldObject1 = nullptr;
    m_doc.RemoveElement(pSecond, 1);
}

// An output section takes a load across the fork by its width: a load exactly as wide as the
// room it offers goes in, however long it is, turned a quarter back; a wider one waits.
TEST_F(GyrdCrane2Test, AnOutputSectionTakesALoadAsWideAsItsRoom)
{
    CGLGyrdCrane2& c = *m_pCrane;
    auto* pOut = new CGLIOSection2;
    pOut->m_strName = "OUT";
    pOut->SetDocument(&m_doc);
    m_doc.AddElement(pOut, true);
    pOut->SetMode(1);
    ASSERT_TRUE(c.AttachIOSection(pOut));
    for (const auto& [fWidthOverRoom, bDelivered] : {std::pair{0.1f, false}, std::pair{0.0f, true}})
    {
        SCOPED_TRACE(fWidthOverRoom);
        CGLElement* pLoad = m_doc.CreatePallet();
        const float fRoom = pOut->GetFreeRoom(&c, pLoad);
        ASSERT_GT(fRoom, 0.0f);
        pLoad->m_fWidth = fRoom + fWidthOverRoom;
        pLoad->m_fLength = fRoom + 1.0f;
        pLoad->SetLocalRotationZ(30.0f);
        c.m_pHeldObject2 = pLoad;
        c.m_nCraneMode = 14;
        c.m_pJobTarget = pOut;
        c.m_nForkState = 10;
        c.m_bTravelArrived = c.m_bLiftArrived = 1;
        EXPECT_TRUE(c.SendFinishStoring());
        EXPECT_EQ(c.GetPlatformLoad1() == nullptr, bDelivered);
        EXPECT_EQ(c.GetCraneMode(), bDelivered ? 0 : 14);
        EXPECT_EQ(pOut->GetWorkList().size(), bDelivered ? 1u : 0u);
        EXPECT_FLOAT_EQ(pLoad->GetLocalRotationZ(), bDelivered ? -60.0f : 30.0f);
        if (!bDelivered)
        {
            c.m_pHeldObject2 = nullptr;
            m_doc.RemoveElement(pLoad, 1);
        }
    }
}

// A pair retrieval with both forks: each carriage fetches its own pallet and both end in the
// output section.
TEST_F(GyrdCrane2Test, APairRetrievalHandsBothPalletsToTheSection)
{
    CGLGyrdCrane2& c = *m_pCrane;
    c.SetDoubleFork(1);
    c.SetTrackMode(0);
    auto* pOut = new CGLIOSection2;
    pOut->m_strName = "OUT";
    pOut->SetDocument(&m_doc);
    m_doc.AddElement(pOut, true);
    pOut->SetMode(1);
    pOut->SetCapacity(2);
    ASSERT_TRUE(c.AttachIOSection(pOut));
    std::vector<CGLElement*> pallets;
    auto* p = new CMessage;
    p->SetIntParam("m_nNyuSyukoMode", 7);
    p->SetIntParam("m_nMessageType", 3);
    p->SetIntParam("m_nMessageType2", 3);
    p->SetStringParam("m_strDestinationElementName", "OUT");
    for (const auto& [pszSuffix, nBay] : {std::pair{"", 5}, std::pair{"2", 4}})
    {
        CGLElement* pPallet = m_doc.CreatePallet();
        pPallet->SetLocation(2, nBay, 1);
        ASSERT_TRUE(c.AddRackPallet2(pPallet));
        pallets.push_back(pPallet);
        const std::string s(pszSuffix);
        p->SetIntParam("m_nCraneBankDestination" + s, 2);
        p->SetIntParam("m_nCraneBayDestination" + s, nBay);
        p->SetIntParam("m_nCraneLevelDestination" + s, 1);
        p->SetStringParam("m_strIOSecitionName" + s, "OUT");
    }
    c.ReceiveTransportInstruction(p);
    int i = 0;
    for (; i < 20000; ++i)
    {
        c.TransferStep(0.05f, 0, nullptr);
        if (pOut->m_WorkList.size() == 2 && c.m_ActionList.empty() && c.GetCraneMode() == 0 &&
            c.GetCraneMode2() == 0)
            break;
    }
    EXPECT_LT(i, 20000);
    EXPECT_TRUE(c.m_InstructionQueue.empty());
    EXPECT_EQ(c.GetCell(2, 5, 1), nullptr);
    EXPECT_EQ(c.GetCell(2, 4, 1), nullptr);
    ASSERT_EQ(pOut->m_WorkList.size(), 2u);
    for (CGLElement* pPallet : pallets)
        EXPECT_NE(std::find(pOut->m_WorkList.begin(), pOut->m_WorkList.end(), pPallet),
                  pOut->m_WorkList.end());
}

// A planned retrieval goes to the target the crane draws, the free output section or a chute
// with room, and the pallet ends in it with the crane idle again.
TEST_F(GyrdCrane2Test, APlannedRetrievalEndsInTheSectionOrChuteItDrew)
{
    BuildChutes();
    CGLGyrdCrane2& c = *m_pCrane;
    CGLIOSection2* pOut = AttachOut();
    bool bChute = false;
    for (unsigned int nSeed = 1; nSeed <= 4; ++nSeed)
    {
        SCOPED_TRACE(nSeed);
        qrand::Seed(nSeed);
        pOut->ResetForRun();
        CGLElement* pPallet = QueueRetrievalOfANewPallet();
        CGLElement* pTarget = nullptr;
        int i = 0;
        for (; i < 5000; ++i)
        {
            c.TransferStep(0.05f, 0, nullptr);
            if (pTarget == nullptr)
                pTarget = c.m_pJobTarget;
            if (pTarget != nullptr && c.GetCraneMode() == 0 && c.m_ActionList.empty() &&
                c.GetForkState() == 0)
                break;
        }
        EXPECT_LT(i, 5000);
        ASSERT_NE(pTarget, nullptr);
        bChute = bChute || dynamic_cast<CGLShootConveyer*>(pTarget) != nullptr;
        EXPECT_TRUE(c.m_InstructionQueue.empty());
        EXPECT_EQ(c.GetCell(2, 7, 4), nullptr);
        EXPECT_EQ(c.GetPlatformLoad1(), nullptr);
        EXPECT_EQ(pPallet->GetParentDevice(), pTarget);
        const CElementList& held = pTarget->GetWorkList();
        EXPECT_NE(std::find(held.begin(), held.end(), pPallet), held.end());
    }
    EXPECT_TRUE(bChute);
}

// The chute a retrieval carries its pallet to is deleted from the model on the way, or while the
// crane heads for the pallet or takes it out of its cell: the pallet is (back) in the cell it came
// from and the crane is idle again.
TEST_F(GyrdCrane2Test, APalletWhoseChuteIsDeletedOnTheWayGoesBackIntoItsCell)
{
    CGLGyrdCrane2& c = *m_pCrane;
    CGLIOSection2* pOut = AttachOut();
    auto runUntil = [&c](auto done)
    {
        int i = 0;
        for (; i < 5000 && !done(); ++i)
            c.TransferStep(0.05f, 0, nullptr);
        return i < 5000;
    };
    auto idle = [&c]
    { return c.GetCraneMode() == 0 && c.m_ActionList.empty() && c.GetForkState() == 0; };
    struct SCase
    {
        int nMode, nAction, nForkState; // when the chute goes; fork -1: any
    };
    for (const SCase& k :
         {SCase{18, CGLMultiCrane::ACTION_TRAVEL1, -1}, SCase{17, CGLMultiCrane::ACTION_TRAVEL1, 0},
          SCase{17, CGLMultiCrane::ACTION_LOAD1, 2}})
    {
        SCOPED_TRACE(testing::Message() << "state " << k.nMode << ", action " << k.nAction);
        BuildChutes();
        CGLShootConveyer* pChute = Chute(1, 3, 1);
        ASSERT_NE(pChute, nullptr);
        // Every other chute is full: the retrieval draws the section or this chute.
        for (int b = 1; b <= 2; ++b)
            for (int l = 1; l <= 2; ++l)
                for (int y = 1; y <= 12; ++y)
                    if (CGLShootConveyer* p = Chute(b, y, l); p != nullptr && p != pChute)
                        p->SetCapacity(0);
        bool bDrawn = false;
        for (unsigned int nSeed = 1; nSeed <= 16 && !bDrawn; ++nSeed)
        {
            qrand::Seed(nSeed);
            pOut->ResetForRun();
            CGLElement* pPallet = QueueRetrievalOfANewPallet();
            ASSERT_TRUE(runUntil([&c] { return c.m_pJobTarget != nullptr; }));
            if (c.m_pJobTarget != pChute)
            {
                ASSERT_TRUE(runUntil(idle));
                continue;
            }
            bDrawn = true;
            ASSERT_TRUE(runUntil(
                [&c, &k]
                {
                    return c.GetCraneMode() == k.nMode && c.m_nCurrentAction == k.nAction &&
                           (k.nForkState < 0 || c.GetForkState() == k.nForkState);
                }));
            ASSERT_EQ(c.GetPlatformLoad1(), k.nMode == 18 ? pPallet : nullptr);
            m_doc.SelectElement(pChute);
            m_doc.OnDelete();

            EXPECT_TRUE(runUntil(idle));
            EXPECT_EQ(c.GetPlatformLoad1(), nullptr);
            EXPECT_EQ(c.GetCell(2, 7, 4), pPallet);
            EXPECT_EQ(pPallet->GetParentDevice(), &c);
            m_doc.SelectElement(pPallet);
            m_doc.OnDelete();
        }
        EXPECT_TRUE(bDrawn) << "no seed drew the chute";
    }
}

// A pair retrieval whose instruction names two exits, each with room for one pallet, as the job
// source gives it: whatever exit the crane draws for carriage 1, carriage 2 takes the other, and
// both pallets are delivered with the crane idle again. Carriage 2 took the exit carriage 1's
// pallet was drawn to and waited behind it for good.
TEST(CGLGyrdCrane2, APairRetrievalToTwoExitsDeliversOnePalletToEach)
{
    for (int nTrackMode : {0, 1})
        for (unsigned int nSeed = 1; nSeed <= 6; ++nSeed)
        {
            SCOPED_TRACE(testing::Message() << "track mode " << nTrackMode << ", seed " << nSeed);
            qrand::Seed(nSeed);
            CQoremuDoc doc;
            auto* pCrane = new CGLGyrdCrane2;
            pCrane->m_strName = "GYRD2_1";
            pCrane->SetDocument(&doc);
            doc.AddElement(pCrane, true);
            pCrane->SetDoubleFork(1);
            pCrane->SetTrackMode(nTrackMode);
            std::vector<CGLIOSection2*> exits;
            for (const char* pszName : {"OUT1", "OUT2"})
            {
                auto* pOut = new CGLIOSection2;
                pOut->m_strName = pszName;
                pOut->SetDocument(&doc);
                doc.AddElement(pOut, true);
                pOut->SetMode(1);
                ASSERT_TRUE(pCrane->AttachIOSection(pOut));
                exits.push_back(pOut);
            }
            auto* pJob = new CMessage;
            pJob->SetCommand("AddToWorkList");
            pJob->SetIntParam("m_nNyuSyukoMode", 7);
            pJob->SetStringParam("m_strDestinationElementName", "OUT1");
            for (const auto& [pszSuffix, nBay, nLevel, pszExit] :
                 {std::tuple{"", 5, 3, "OUT1"}, std::tuple{"2", 8, 4, "OUT2"}})
            {
                auto* pRack = new CMessage;
                pRack->SetCommand("AddPalletToRack2");
                pRack->SetIntParam("Bank", 2);
                pRack->SetIntParam("Bay", nBay);
                pRack->SetIntParam("Level", nLevel);
                pCrane->ExecuteCommand(pRack);
                const std::string s(pszSuffix);
                pJob->SetIntParam("m_nMessageType" + s, 3);
                pJob->SetIntParam("m_nCraneBankDestination" + s, 2);
                pJob->SetIntParam("m_nCraneBayDestination" + s, nBay);
                pJob->SetIntParam("m_nCraneLevelDestination" + s, nLevel);
                pJob->SetStringParam("m_strIOSecitionName" + s, pszExit);
            }
            ASSERT_EQ(pCrane->RackList(2).size(), 2u);
            pCrane->ExecuteCommand(pJob);
            StartFixedStepRun(doc, 0.1, 0.1);
            int i = 0;
            for (; i < 3000; ++i)
            {
                doc.SimulationStep();
                if (exits[0]->GetWorkList().size() + exits[1]->GetWorkList().size() == 2 &&
                    pCrane->GetCraneMode() == 0 && pCrane->GetCraneMode2() == 0 &&
                    pCrane->m_ActionList.empty())
                    break;
            }
            EXPECT_LT(i, 3000);
            EXPECT_TRUE(pCrane->RackList(2).empty());
            EXPECT_EQ(pCrane->GetPlatformLoad1(), nullptr);
            EXPECT_EQ(pCrane->GetPlatformLoad2(), nullptr);
            for (CGLIOSection2* pOut : exits)
                EXPECT_EQ(pOut->GetWorkList().size(), 1u) << pOut->m_strName;
        }
}

// The add-pallet commands of all four racks give a pallet no cell: the storing rule finds a
// chute's cell with a free place, and the pallet goes into that chute. The chute stays in its
// cell, and the model saved and opened again has the pallet in the chute.
TEST_F(GyrdCrane2Test, APalletAddedByARackCommandGoesIntoTheChuteOfItsCellAndStaysOverASave)
{
    BuildChutes();
    for (const unsigned nCommand : {32838u, 32839u, 33757u, 33758u})
    {
        SCOPED_TRACE(nCommand);
        CGLElement* pPallet = ElementAddedByCommand(m_doc, m_pCrane, nCommand);
        ASSERT_NE(pPallet, nullptr) << "the command adds a pallet";
        CGLShootConveyer* pChute = Chute(pPallet->m_nBank, pPallet->m_nBay, pPallet->m_nLevel);
        ASSERT_NE(pChute, nullptr) << "a chute's cell " << pPallet->m_nBank << "-"
                                   << pPallet->m_nBay << "-" << pPallet->m_nLevel;
        EXPECT_EQ(pPallet->GetParentDevice(), pChute);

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
