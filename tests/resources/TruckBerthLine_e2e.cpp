// The truck berth line, run for an hour with the headless runner's settings: the controller
// sends each empty pallet to the truck berth while it is free and to the staging berth while it
// is busy, moves a staged pallet on to the truck berth once that is free again, and every pallet
// leaves loaded with five boxes; the model reads back byte-identical and two runs end alike.
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLTruckBerthControler.h"
#include "devices/conveyors/GLTruckBerthSection.h"
#include "devices/loads/PalletSource.h"
#include "devices/loads/PartSink.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/OpenedModel.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
struct SBerthRun
{
    long long nPalletsMade = 0, nPalletsAbsorbed = 0, nPalletsCarried = 0;
    int nStaged = 0;      // pallets seen parked in the staging berth
    int nFromStaging = 0; // of them, later parked in the truck berth
    int nLeftFull = 0;    // pallets seen on the way out with five boxes
    int nLeftOther = 0;   // ... with any other count
    int nMaxWaiting = 0;  // the controller's longest waiting list
    bool bBothReserved = false;
    std::string strEnd;
};

SBerthRun RunTruckBerthLine(const std::vector<std::uint8_t>& bytes, int nSeconds)
{
    CQoremuDoc doc;
    std::string strError;
    EXPECT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
    CGLTruckBerthControler* pControler = nullptr;
    CGLTruckBerthPalDepalSectionConveyer* pStaging = nullptr;
    CGLTruckBerthPalDepalSectionConveyer* pTruck = nullptr;
    CGLTruckBerthConveyer* pWayOut = nullptr;
    CGLPartSink* pSink = nullptr;
    CGLPalletSource* pSource = nullptr;
    for (CGLElement* p : doc.GetElements())
    {
        if (auto* pC = dynamic_cast<CGLTruckBerthControler*>(p))
            pControler = pC;
        else if (auto* pB = dynamic_cast<CGLTruckBerthPalDepalSectionConveyer*>(p))
            (pB->GetBerthNumber() == 0 ? pStaging : pTruck) = pB;
        else if (auto* pW = dynamic_cast<CGLTruckBerthConveyer*>(p))
        {
            if (dynamic_cast<CGLPartSink*>(pW->m_pNextDevice))
                pWayOut = pW;
        }
        else if (auto* pS = dynamic_cast<CGLPartSink*>(p))
            pSink = pS;
        else if (auto* pP = dynamic_cast<CGLPalletSource*>(p))
            pSource = pP;
    }
    SBerthRun run;
    if (!pControler || !pStaging || !pTruck || !pWayOut || !pSink || !pSource)
    {
        ADD_FAILURE() << "the line is not as built";
        return run;
    }
    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    doc.StartSimulation();
    std::vector<std::string> staged, truck, left; // by name: storage is used again
    auto seen = [](std::vector<std::string>& list, const std::string& strName)
    {
        if (std::find(list.begin(), list.end(), strName) != list.end())
            return false;
        list.push_back(strName);
        return true;
    };
    for (int i = 0; i < nSeconds; ++i)
    {
        doc.SimulationStep();
        run.nMaxWaiting =
            std::max(run.nMaxWaiting, static_cast<int>(pControler->GetWaitingList().size()));
        run.bBothReserved |= pStaging->IsReserved() && pTruck->IsReserved();
        if (CGLElement* p = pStaging->GetParkedPallet())
            if (seen(staged, p->m_strName))
                ++run.nStaged;
        if (CGLElement* p = pTruck->GetParkedPallet())
            if (seen(truck, p->m_strName) &&
                std::find(staged.begin(), staged.end(), p->m_strName) != staged.end())
                ++run.nFromStaging;
        for (CGLElement* p : pWayOut->m_WorkList)
            if (seen(left, p->m_strName))
                ++(p->GetWorkList().size() == 5 ? run.nLeftFull : run.nLeftOther);
    }
    run.nPalletsMade = pSource->GetCurrentGenerationCount();
    run.nPalletsAbsorbed = pSink->GetAcceptedCount();
    run.nPalletsCarried = pSource->GetWorkCount();
    for (CGLElement* p : doc.GetElements())
    {
        if (p->IsPallet() || dynamic_cast<CGLPartSink*>(p))
            continue;
        for (CGLElement* pLoad : p->m_WorkList)
            if (pLoad->GetParentDevice() == p)
            {
                run.nPalletsCarried += pLoad->IsPallet() ? 1 : 0;
                run.strEnd += p->m_strName + " " + pLoad->GetName() + " " +
                              std::to_string(pLoad->GetLocalX()) + "\n";
            }
        if (auto* pBerth = dynamic_cast<CGLTruckBerthPalDepalSectionConveyer*>(p))
            if (CGLElement* pParked = pBerth->GetParkedPallet())
            {
                ++run.nPalletsCarried;
                run.strEnd += p->m_strName + " parked " + pParked->GetName() + "\n";
            }
    }
    return run;
}
} // namespace

TEST(TruckBerthLine, TheControllerStagesPalletsWhileTheTruckBerthIsBusyAndLoadsEveryOne)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildTruckBerthLineModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    {
        CQoremuDoc again;
        ASSERT_TRUE(ReadModelBytes(again, bytes));
        EXPECT_EQ(WriteModelBytes(again), bytes); // reads back byte-identical
    }
    const SBerthRun first = RunTruckBerthLine(bytes, 3600);
    // Five boxes every 50 s against a pallet every 40 s: the truck berth is the bottleneck.
    EXPECT_GE(first.nPalletsMade, 65);
    EXPECT_GE(first.nStaged, 30);
    EXPECT_GE(first.nFromStaging, first.nStaged - 1); // the last may still stand there
    EXPECT_TRUE(first.bBothReserved);
    EXPECT_GE(first.nMaxWaiting, 3);
    EXPECT_GE(first.nLeftFull, 65);
    EXPECT_EQ(first.nLeftOther, 0);
    EXPECT_GE(first.nPalletsAbsorbed, first.nLeftFull - 1);
    EXPECT_EQ(first.nPalletsMade, first.nPalletsAbsorbed + first.nPalletsCarried);
    const SBerthRun second = RunTruckBerthLine(bytes, 3600);
    EXPECT_EQ(second.nPalletsAbsorbed, first.nPalletsAbsorbed);
    EXPECT_EQ(second.strEnd, first.strEnd);
}

// A model saved while a pallet waits for its berth on the stopped way-in conveyor: read back,
// the controller still routes that pallet and the line goes on.
TEST(TruckBerthLine, APalletWaitingOnTheWayInWhenSavedIsRoutedAfterReopening)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildTruckBerthLineModel(built);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, MakeModelBytes(built)));
    auto controlerOf = [](CQoremuDoc& d) -> CGLTruckBerthControler*
    {
        for (CGLElement* p : d.GetElements())
            if (auto* pC = dynamic_cast<CGLTruckBerthControler*>(p))
                return pC;
        return nullptr;
    };
    auto waitingOnWayIn = [](CGLTruckBerthControler* pC) -> CGLElement*
    {
        for (CGLElement* p : pC->GetWaitingList())
            if (p->GetExtraFlag() == 0 &&
                dynamic_cast<CGLTruckBerthConveyer*>(p->GetParentDevice()))
                return p;
        return nullptr;
    };
    auto start = [](CQoremuDoc& d)
    {
        d.SetEndTime(0);
        d.SetFixedStep(1.0);
        d.SetMaxSubStep(0.1);
        d.ResetClock();
        d.StartSimulation();
    };
    CGLTruckBerthControler* pControler = controlerOf(doc);
    ASSERT_NE(pControler, nullptr);
    start(doc);
    // Both berths busy: a pallet stands unrouted on its switched-off way-in conveyor.
    CGLElement* pWaiting = nullptr;
    for (int i = 0; i < 3600 && pWaiting == nullptr; ++i)
    {
        doc.SimulationStep();
        pWaiting = waitingOnWayIn(pControler);
    }
    ASSERT_NE(pWaiting, nullptr);
    ASSERT_EQ(pWaiting->GetParentDevice()->GetPower(), 0);
    const std::string strName = pWaiting->m_strName;

    CQoremuDoc again;
    ASSERT_TRUE(ReadModelBytes(again, WriteModelBytes(doc)));
    CGLTruckBerthControler* pAgain = controlerOf(again);
    ASSERT_NE(pAgain, nullptr);
    CGLElement* pReread = waitingOnWayIn(pAgain);
    ASSERT_NE(pReread, nullptr);
    EXPECT_EQ(pReread->m_strName, strName);
    start(again);
    bool bRouted = false;
    for (int i = 0; i < 1800 && !bRouted; ++i)
    {
        again.SimulationStep();
        const auto& list = pAgain->GetWaitingList();
        bRouted = std::find(list.begin(), list.end(), pReread) == list.end() ||
                  pReread->GetExtraFlag() != 0;
    }
    EXPECT_TRUE(bRouted) << strName << " was never given a berth";
}

// A truck berth deleted by the user while the run stands still, with a pallet turning into it,
// parked in it or coming back out of it, and given back by the undo is the berth it was: the
// pallet goes on as in the line left alone, step by step, and is loaded and leaves, where before
// a parked pallet stood in the berth for good and one turning in or backing out went on along
// the line as if it had never been let in.
TEST(TruckBerthLine, ABerthWhoseDeleteIsUndoneGoesOnWithItsPalletAsTheOneLeftAlone)
{
    using B = CGLTruckBerthPalDepalSectionConveyer;
    struct SMoment
    {
        const char* pszName;
        std::function<CGLElement*(B*)> pallet; // the berth's pallet at that moment, else null
    };
    const SMoment moments[] = {
        {"turning in",
         [](B* p) -> CGLElement*
         {
             return !p->m_WorkList.empty() && p->GetBerthMode() == 2 &&
                            !p->TestBerthFlag(B::BERTH_BACKING)
                        ? p->m_WorkList.front()
                        : nullptr;
         }},
        {"parked", [](B* p) { return p->GetParkedPallet(); }},
        {"backing out",
         [](B* p) -> CGLElement*
         {
             return !p->m_WorkList.empty() && p->TestBerthFlag(B::BERTH_BACKING)
                        ? p->m_WorkList.front()
                        : nullptr;
         }},
    };
    for (const SMoment& moment : moments)
    {
        SCOPED_TRACE(moment.pszName);
        SEditedAndAlone models;
        ASSERT_TRUE(models.OpenSeed("TruckBerthLine.emu"));
        CQoremuDoc* pEdited = models.pEdited.get();
        B* pBerth = nullptr;
        for (CGLElement* p : pEdited->GetElements())
            if (auto* pFound = dynamic_cast<B*>(p))
                if (pFound->GetBerthNumber() != 0)
                    pBerth = pFound;
        ASSERT_NE(pBerth, nullptr);
        for (int i = 0; i < 4000 && moment.pallet(pBerth) == nullptr; ++i)
            models.Run(1);
        CGLElement* pPallet = moment.pallet(pBerth);
        ASSERT_NE(pPallet, nullptr) << "the berth's pallet never came to that";
        const std::string strPallet = pPallet->GetName();
        const bool bParked = pBerth->GetParkedPallet() == pPallet;

        pEdited->ClearSelection();
        pEdited->SelectElement(pBerth);
        pEdited->OnDelete();
        ASSERT_EQ(pEdited->FindElement(strPallet), nullptr);
        ASSERT_TRUE(pEdited->Undo());
        pEdited->ClearSelection();
        EXPECT_EQ(pBerth->GetParkedPallet() == pPallet, bParked);
        EXPECT_TRUE(pBerth->IsReserved() || !bParked);

        // The holders the pallet passes and the most boxes it carries, until it has left both
        // lines (the berth given back is stepped last of the model's elements, so the boxes may
        // come a step apart).
        struct SWay
        {
            std::vector<std::string> holders;
            std::size_t nBoxes = 0;
        } ways[2];
        CQoremuDoc* docs[2] = {pEdited, models.pAlone.get()};
        const auto note = [&](int k)
        {
            CGLElement* p = docs[k]->FindElement(strPallet);
            const std::string strHolder = p != nullptr && p->GetParentDevice() != nullptr
                                              ? p->GetParentDevice()->GetName()
                                              : std::string("gone");
            if (ways[k].holders.empty() || ways[k].holders.back() != strHolder)
                ways[k].holders.push_back(strHolder);
            if (p != nullptr)
                ways[k].nBoxes = std::max(ways[k].nBoxes, p->GetWorkList().size());
        };
        for (int i = 0;
             i < 800 && !(ways[0].holders.size() > 0 && ways[0].holders.back() == "gone" &&
                          ways[1].holders.back() == "gone");
             ++i)
        {
            models.Run(1);
            note(0);
            note(1);
        }
        EXPECT_EQ(ways[0].holders, ways[1].holders);
        EXPECT_EQ(ways[0].holders.back(), "gone") << "the pallet stays in the line";
        EXPECT_EQ(ways[0].nBoxes, ways[1].nBoxes);
        EXPECT_EQ(CountMade(*pEdited), CountMade(*models.pAlone));
    }
}
