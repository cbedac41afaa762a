#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/DePalletizingStation2.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "tests/devices/loads/StationTestKit.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
using CStation = CGLDePalletizingStation2;

// A station with its arrow leading to a room stand-in, a next element for the pallets and job
// managers at the station and the arrow; steps of 0.1 s.
struct CStation2Line : CStationModel
{
    CStation2Line()
    {
        pStation = AddTo<CStation>(m_doc, "DE_PALLETIZING_STATION_");
        std::vector<std::string> names;
        pStation->GetCreatedNames(names);
        pNext = AddTo<CRoomElement>(m_doc, "ROOM_", 2.0f);
        pStation->SetNextDevice(pNext);
        pBoxes = AddTo<CRoomElement>(m_doc, "BOXES_", 0.0f);
        pStation->GetArrowElement()->SetNextDevice(pBoxes);
        pManager = JobManager(pStation, "JobRequestConnect1");
        pArrowManager = JobManager(pStation->GetArrowElement(), "JobRequestConnect1");
    }
    CGLPallet* PalletOf(int nBoxes)
    {
        CGLPallet* p = Pallet();
        for (int i = 0; i < nBoxes; ++i)
            p->AddBox(Box());
        return p;
    }
    CStation* pStation = nullptr;
    CRoomElement* pNext = nullptr;
    CRoomElement* pBoxes = nullptr;
    CTestJobManager* pManager = nullptr;
    CTestJobManager* pArrowManager = nullptr;
};
} // namespace

TEST(CGLDePalletizingStation2, StagesEveryChildAndHandsOnePerPeriod)
{
    CStation2Line line;
    line.pStation->SetDePalletCount(0);
    CGLPallet* pPallet = line.PalletOf(3);
    ASSERT_EQ(line.pStation->AddBox(pPallet), 1);
    line.Run(3.1); // one second to the middle, then the first period
    EXPECT_EQ(line.pStation->GetUnloadState() & 1, 1);
    EXPECT_EQ(line.pArrowManager->m_Loads.size(), 3u); // a job request per staged child
    EXPECT_EQ(line.pBoxes->m_WorkList.size(), 1u);
    line.Run(4.0);
    ASSERT_EQ(line.pBoxes->m_WorkList.size(), 3u);
    EXPECT_EQ(line.pBoxes->m_WorkList.back()->IsLoadMark2(), 1);
    EXPECT_EQ(pPallet->GetWorkCount(), 0);
    line.Run(2.5);
    EXPECT_EQ(line.pManager->m_Loads, std::vector<std::string>{pPallet->GetName()});
    EXPECT_EQ(line.pNext->m_WorkList.size(), 1u);
}

TEST(CGLDePalletizingStation2, CountsThatCannotBeMetAreReportedAndNothingIsStaged)
{
    struct CCase
    {
        int nCount;
        bool bCarton;
        const char* pszText;
    };
    for (const CCase& c :
         {CCase{5, false, "指定的卸货数货物(5)不在托盘(3)上。"},
          CCase{-2, false, "指定的卸货数(-2)异常。"}, CCase{0, true, "对于无限数，不能全部卸货。"}})
    {
        SCOPED_TRACE(c.pszText);
        CScopedMessageRecorder messages;
        CStation2Line line;
        line.pStation->SetDePalletCount(c.nCount);
        CGLElement* pLoad = nullptr;
        if (c.bCarton)
        {
            auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(line.m_doc.CreateBoxOfCarton());
            pCarton->SetQuantity(-1);
            pLoad = pCarton;
        }
        else
            pLoad = line.PalletOf(3);
        ASSERT_EQ(line.pStation->AddBox(pLoad), 1);
        line.Run(3.1);
        EXPECT_TRUE(messages.Contains(c.pszText));
        EXPECT_TRUE(line.pBoxes->m_WorkList.empty());
        EXPECT_EQ(pLoad->GetReleaseMark(), 1); // released at the same period
        EXPECT_EQ(line.pManager->m_Loads.size(), 1u);
    }
}

TEST(CGLDePalletizingStation2, RoomForLongPalletsAndTheLoadLimit)
{
    CStation2Line line;
    line.pNext->m_fRoom = 1.5f;
    CGLPallet* pLong = line.Pallet();
    pLong->SetSize(3.0f, 1.0f, 0.15f);
    EXPECT_FLOAT_EQ(line.pStation->GetFreeRoom(nullptr, pLong), 3.5f);
    EXPECT_EQ(line.pStation->AddBox(pLong), 1); // half of 3 fits within 2 + 1.5

    CStation2Line limited;
    limited.pStation->SetMaxLoads(2);
    for (int i = 0; i < 2; ++i)
    {
        CGLPallet* p = limited.Pallet();
        p->SetSize(0.5f, 0.5f, 0.15f);
        ASSERT_EQ(limited.pStation->AddBox(p), 1);
        limited.Run(1.0);
    }
    EXPECT_EQ(limited.pStation->GetFreeRoom(nullptr, nullptr), 0.0f);
}

TEST(CGLDePalletizingStation2, DeletingAStagedPalletDropsTheStagingAndTheCartonsMadeHere)
{
    CStation2Line line;
    line.pStation->SetDePalletCount(2);
    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(line.m_doc.CreateBoxOfCarton());
    pCarton->SetQuantity(5);
    pCarton->SetProductCode("P1");
    ASSERT_EQ(line.pStation->AddBox(pCarton), 1);
    line.Pallet();                  // keeps the document's numbering apart
    line.pBoxes->m_bAccept = false; // nothing leaves the staging
    line.Run(3.1);
    EXPECT_TRUE(line.pBoxes->m_WorkList.empty());
    ASSERT_EQ(line.pStation->GetWorkList2().size(), 2u);
    const std::string strMade = line.pStation->GetWorkList2()[0]->GetName();
    EXPECT_NE(line.m_doc.FindElement(strMade), nullptr);
    line.m_doc.RemoveElement(pCarton, 0);
    line.Run(0.2);
    EXPECT_TRUE(line.pStation->GetWorkList2().empty());
    EXPECT_EQ(line.pStation->GetUnloadState() & 1, 0);
    EXPECT_EQ(line.m_doc.FindElement(strMade), nullptr);
}

TEST(CGLDePalletizingStation2, RecordRoundTrips)
{
    CStationModel model;
    auto* p = AddTo<CStation>(model.m_doc, "DE_PALLETIZING_STATION_");
    p->SetMaxLoads(3);
    p->SetJobRequestGroup("G");
    p->SetPlatformGroup("PLATFORM");
    CArchive out;
    out.WriteObject(p);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CStation> pBack(static_cast<CStation*>(in.ReadObject(RUNTIME_CLASS(CStation))));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetMaxLoads(), 3);
    EXPECT_EQ(pBack->GetJobRequestGroup(), "G");
    EXPECT_EQ(pBack->GetPlatformGroup(), "PLATFORM");
    CArchive again;
    again.WriteObject(pBack.get());
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());
    std::vector<std::uint8_t> cut = out.GetBuffer();
    cut.resize(cut.size() - 3);
    CArchive damaged(cut);
    EXPECT_ANY_THROW(delete damaged.ReadObject(RUNTIME_CLASS(CStation)));
}
