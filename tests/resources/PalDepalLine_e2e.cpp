// The palletizing and depalletizing line, run for thirty simulated minutes with the headless
// runner's settings: empty pallets come in from the pallet source, leave the palletizing section
// with five boxes each, are broken down box by box, and every box and pallet is accounted for; the
// model reads back byte-identical and two runs end alike.
#include "control/BranchLogic.h"
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLPalDepalSectionConveyer.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/loads/PartSink.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/resources/PalletLineRun.h"
#include "tests/support/ModelTrace.h"
#include "tests/support/OpenedModel.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// The boxes kept are those the box sink absorbed.
SPalletLineRun RunPalDepalLine(const std::vector<std::uint8_t>& bytes, int nSeconds)
{
    CQoremuDoc doc;
    std::string strError;
    EXPECT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
    CGLPalDepalSectionConveyer* pBuild = nullptr;
    CGLPalDepalSectionConveyer* pBreak = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (auto* pSection = dynamic_cast<CGLPalDepalSectionConveyer*>(p))
            (pSection->IsDepalletizer() ? pBreak : pBuild) = pSection;
    SPalletLineRun run;
    if (pBuild == nullptr || pBreak == nullptr || pBuild->m_pBranchNextDevice == nullptr ||
        pBreak->m_pBranchNextDevice == nullptr || pBreak->GetMarker() == nullptr)
    {
        ADD_FAILURE() << "the line is not as built";
        return run;
    }
    CGLElement* pBetween = pBuild->m_pBranchNextDevice;
    auto* pBoxSink = dynamic_cast<CGLPartSink*>(pBreak->GetMarker()->m_pNextDevice->m_pNextDevice);
    auto* pPalletSink = dynamic_cast<CGLPartSink*>(pBreak->m_pBranchNextDevice->m_pNextDevice);
    if (pBoxSink == nullptr || pPalletSink == nullptr)
    {
        ADD_FAILURE() << "the sinks are not where they were built";
        return run;
    }
    StartLineRun(doc);
    CPalletsSeen seen;
    for (int i = 0; i < nSeconds; ++i)
    {
        doc.SimulationStep();
        seen.Note(pBetween, [](CGLElement& pallet) { return pallet.GetWorkList().size() == 5; });
    }
    run.nFullPalletsSeen = seen.Count();
    run.bEveryFullPalletHeldFive = seen.EveryOneHeld();
    run.nBoxesKept = pBoxSink->GetAcceptedCount();
    run.nPalletsAbsorbed = pPalletSink->GetAcceptedCount();
    auto carried = [&run](CGLElement* pHolder, CGLElement* pLoad)
    {
        run.strEnd += pHolder->m_strName + " " + pLoad->GetName() + " " +
                      std::to_string(pLoad->GetLocalX()) + "\n";
        if (!pLoad->IsPallet())
        {
            ++run.nBoxesCarried;
            return;
        }
        ++run.nPalletsCarried;
        run.nBoxesCarried += static_cast<long long>(pLoad->GetWorkList().size());
    };
    for (CGLElement* p : doc.GetElements())
        if (!run.AddSource(p) && !dynamic_cast<CGLPartSink*>(p) && !p->IsPallet())
            for (CGLElement* pLoad : p->m_WorkList)
                if (pLoad->GetParentDevice() == p)
                    carried(p, pLoad);
    return run;
}
} // namespace

TEST(PalDepalLine, PalletsAreBuiltOfFiveBoxesAndBrokenDownWithNothingLost)
{
    const std::vector<std::uint8_t> bytes = BuiltLineModelBytes(BuildPalDepalLineModel);
    const SPalletLineRun first = RunPalDepalLine(bytes, 1800);
    ExpectEveryPalletAccountedFor(first, RunPalDepalLine(bytes, 1800), 55, 55);
}

// The line's sections are as long as two pallets, as wide as one, and of the section's own height.
TEST(PalDepalLine, SectionsHaveThePalletWidthAndTheSectionsHeight)
{
    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(doc, BuiltLineModelBytes(BuildPalDepalLineModel), &strError))
        << strError;
    int nSections = 0;
    for (CGLElement* p : doc.GetElements())
        if (dynamic_cast<CGLPalDepalSectionConveyer*>(p))
        {
            SCOPED_TRACE(p->GetName());
            ++nSections;
            EXPECT_FLOAT_EQ(p->GetLength(), 2.4f);
            EXPECT_FLOAT_EQ(p->GetWidth(), 1.2f);
            EXPECT_FLOAT_EQ(p->GetHeight(), 0.3f);
        }
    EXPECT_EQ(nSections, 2);
}

// Saved while a pallet is being built at the centre and opened again, the line goes on building
// that pallet where it is: both runs end alike.
TEST(PalDepalLine, AModelSavedWhileAPalletIsBuiltGoesOnBuildingIt)
{
    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(doc, BuiltLineModelBytes(BuildPalDepalLineModel), &strError))
        << strError;
    CGLPalDepalSectionConveyer* pBuild = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (auto* pSection = dynamic_cast<CGLPalDepalSectionConveyer*>(p);
            pSection && !pSection->IsDepalletizer())
            pBuild = pSection;
    ASSERT_NE(pBuild, nullptr);
    StartLineRun(doc);
    int nSteps = 0;
    for (; nSteps < 600; ++nSteps)
    {
        doc.SimulationStep();
        if (pBuild->IsAtCentre() && pBuild->m_WorkList.front()->GetWorkList().size() == 2)
            break;
    }
    ASSERT_LT(nSteps, 600) << "no pallet with two boxes at the centre";
    CQoremuDoc copy;
    ASSERT_TRUE(ReadModelBytes(copy, WriteModelBytes(doc), &strError)) << strError;
    auto* pCopied = dynamic_cast<CGLPalDepalSectionConveyer*>(copy.FindElement(pBuild->GetName()));
    ASSERT_NE(pCopied, nullptr);
    EXPECT_TRUE(pCopied->IsAtCentre());
    EXPECT_FALSE(pCopied->IsPalletCompleted());
    copy.SetEndTime(0);
    copy.SetFixedStep(1.0);
    copy.SetMaxSubStep(0.1);
    copy.StartSimulation();
    auto accepted = [](CQoremuDoc& d)
    {
        std::string strCounts;
        for (CGLElement* p : d.GetElements())
            if (auto* pSink = dynamic_cast<CGLPartSink*>(p))
                strCounts +=
                    pSink->GetName() + " " + std::to_string(pSink->GetAcceptedCount()) + "\n";
        return strCounts;
    };
    for (int i = 0; i < 900; ++i)
    {
        doc.SimulationStep();
        copy.SimulationStep();
    }
    EXPECT_EQ(accepted(copy), accepted(doc));
    EXPECT_NE(accepted(doc).find(" 1"), std::string::npos) << "pallets and boxes went through";
}

// Saved while the depalletizing section is breaking a pallet down, with some of its boxes handed
// out and some still set aside, and opened again: the copy hands out the rest of them one per
// work interval as the running line does and lets the emptied pallet go in the same step.
TEST(PalDepalLine, AModelSavedWhileAPalletIsBrokenDownGoesOnUnloadingIt)
{
    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(doc, BuiltLineModelBytes(BuildPalDepalLineModel), &strError))
        << strError;
    CGLPalDepalSectionConveyer* pBreak = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (auto* pSection = dynamic_cast<CGLPalDepalSectionConveyer*>(p);
            pSection && pSection->IsDepalletizer())
            pBreak = pSection;
    ASSERT_NE(pBreak, nullptr);
    StartLineRun(doc);
    int nSteps = 0;
    for (; nSteps < 1200; ++nSteps)
    {
        doc.SimulationStep();
        if (pBreak->TestFormFlag(CGLPalDepalSectionConveyer::FLAG_UNLOADING) &&
            pBreak->GetUnloadList().size() == 3)
            break;
    }
    ASSERT_LT(nSteps, 1200) << "no pallet half broken down";
    CQoremuDoc copy;
    ASSERT_TRUE(ReadModelBytes(copy, WriteModelBytes(doc), &strError)) << strError;
    auto* pCopied = dynamic_cast<CGLPalDepalSectionConveyer*>(copy.FindElement(pBreak->GetName()));
    ASSERT_NE(pCopied, nullptr);
    EXPECT_TRUE(pCopied->TestFormFlag(CGLPalDepalSectionConveyer::FLAG_UNLOADING));
    EXPECT_EQ(pCopied->GetUnloadList().size(), 3u);
    EXPECT_EQ(pCopied->m_nWorkCount, pBreak->m_nWorkCount);
    copy.SetEndTime(0);
    copy.SetFixedStep(1.0);
    copy.SetMaxSubStep(0.1);
    copy.StartSimulation();
    // Where every load on a conveyor or section is, and what the depalletizer still has to do.
    auto state = [](CQoremuDoc& d, const std::string& strBreak, int nStep)
    {
        std::vector<std::string> lines;
        AppendLoadTrace(d, nStep, lines);
        if (auto* p = dynamic_cast<CGLPalDepalSectionConveyer*>(d.FindElement(strBreak)))
        {
            std::string strLine = std::to_string(nStep) + " unload";
            for (CGLElement* pBox : p->GetUnloadList())
                strLine += " " + pBox->GetName();
            for (CGLElement* pPallet : p->m_WorkList)
                strLine += " on " + pPallet->GetName() + " " +
                           std::to_string(pPallet->GetWorkList().size());
            lines.push_back(strLine);
        }
        return lines;
    };
    bool bEmptied = false;
    for (int i = 0; i < 30; ++i)
    {
        doc.SimulationStep();
        copy.SimulationStep();
        ASSERT_EQ(state(copy, pBreak->GetName(), i), state(doc, pBreak->GetName(), i));
        bEmptied = bEmptied || pBreak->GetUnloadList().empty();
    }
    EXPECT_TRUE(bEmptied) << "the pallet was not emptied";
    copy.CloseDocument();
    doc.CloseDocument();
}

// The palletizing section deleted by the user while the run stands still, with a pallet at its
// centre part way built, and given back by the undo finishes that pallet with the boxes it still
// lacks: the line makes and ships what the one left alone does, where before the section counted
// the pallet's boxes afresh and loaded a whole pallet's boxes more onto it.
TEST(PalDepalLine, APalletizerWhoseDeleteIsUndoneFinishesThePalletItWasBuilding)
{
    SEditedAndAlone models;
    ASSERT_TRUE(models.OpenSeed("PalDepalLine.emu"));
    CQoremuDoc* pEdited = models.pEdited.get();
    CGLPalDepalSectionConveyer* pBuild = nullptr;
    for (CGLElement* p : pEdited->GetElements())
        if (auto* pSection = dynamic_cast<CGLPalDepalSectionConveyer*>(p);
            pSection && !pSection->IsDepalletizer())
            pBuild = pSection;
    ASSERT_NE(pBuild, nullptr);
    const auto boxesAtCentre = [pBuild]
    { return pBuild->IsAtCentre() ? pBuild->m_WorkList.front()->GetWorkList().size() : 0u; };
    for (int i = 0; i < 2000 && boxesAtCentre() != 3; ++i)
        models.Run(1);
    ASSERT_EQ(boxesAtCentre(), 3u) << "no pallet with three boxes at the centre";
    CGLElement* pPallet = pBuild->m_WorkList.front();

    pEdited->ClearSelection();
    pEdited->SelectElement(pBuild);
    pEdited->OnDelete();
    ASSERT_EQ(pEdited->FindElement(pPallet->GetName()), nullptr);
    ASSERT_TRUE(pEdited->Undo());
    pEdited->ClearSelection();
    ASSERT_EQ(boxesAtCentre(), 3u);

    std::size_t nMost = 0;
    for (int i = 0; i < 200 && pEdited->FindElement(pPallet->GetName()) != nullptr &&
                    pPallet->GetParentDevice() == pBuild;
         ++i)
    {
        models.Run(1);
        nMost = std::max(nMost, pPallet->GetWorkList().size());
    }
    EXPECT_EQ(nMost, 5u) << "the pallet left with another count of boxes";
    models.Run(600);
    EXPECT_EQ(CountMade(*pEdited), CountMade(*models.pAlone));
    const auto accepted = [](CQoremuDoc& d)
    {
        std::string strCounts;
        for (CGLElement* p : d.GetElements())
            if (auto* pSink = dynamic_cast<CGLPartSink*>(p))
                strCounts +=
                    pSink->GetName() + " " + std::to_string(pSink->GetAcceptedCount()) + "\n";
        return strCounts;
    };
    EXPECT_EQ(accepted(*pEdited), accepted(*models.pAlone));
}

// A depalletizing section, or the pallet of loose goods it breaks down, deleted by the user part
// way through the unloading and given back by the undo: the section goes on handing over the
// cartons it had set aside from that pallet, and the line delivers as many cartons as the one
// left alone, with no carton left behind on the section.
TEST(PalDepalLine, ADeleteUndoneMidUnloadOfLooseGoodsGoesOnWithTheCartonsSetAside)
{
    RegisterAllClasses();
    for (const bool bDeletePallet : {false, true})
    {
        SCOPED_TRACE(bDeletePallet ? "the pallet deleted" : "the section deleted");
        struct SLooseLine
        {
            CQoremuDoc doc;
            CGLPalDepalSectionConveyer* pBreak = nullptr;
            CGLPalletOfBara* pPallet = nullptr;
            CGLPartSink* pCartons = nullptr;
            CGLPartSink* pPallets = nullptr;
        };
        // A feeder brings one pallet of six pieces of P to a depalletizing section that takes every
        // piece off, one carton a work interval, to a carton sink; the emptied pallet goes to its
        // own.
        const auto build = [](SLooseLine& line)
        {
            CModelBuilder b(line.doc, 20.0, 16.0);
            CGLElement* pIn = AddStraightConveyor(b, -5.5f, 0.0f, 3.0, 0.0, 1.2);
            line.pBreak = b.CreateAs<CGLPalDepalSectionConveyer>("CGLPalDepalSectionConveyer",
                                                                 "MULTI_FUNCTION_ST_", -2.8f, 0.0f);
            b.Set(line.pBreak, "Length", 2.4);
            b.Set(line.pBreak, "Width", 1.2);
            line.pBreak->m_nModeFlags = CGLPalDepalSectionConveyer::MODE_DEPALLETIZE;
            line.pBreak->m_nDePalletCount = 0;
            line.pBreak->GetBranchLogic().SetFirstInUse(false);
            line.pBreak->GetBranchLogic().SetModeFlags(16);
            line.pBreak->m_nBranchMode = 2;
            line.pBreak->m_nDefaultExit = SECTION_END_MINUS_Z;
            std::vector<std::string> created;
            line.pBreak->GetCreatedNames(created); // the marker
            b.Connect(pIn, line.pBreak);
            CGLElement* pCartonLine = AddStraightConveyor(b, -0.6f, 0.0f, 2.0, 0.0, 0.5);
            b.Connect(line.pBreak->GetMarker(), pCartonLine);
            line.pCartons = b.CreateAs<CGLPartSink>("CGLPartSink", "PART_SINK_", 0.8f, 0.0f);
            b.Connect(pCartonLine, line.pCartons);
            CGLElement* pOut = AddStraightConveyor(b, -2.8f, -2.5f, 3.0, -90.0, 1.2);
            ASSERT_TRUE(ConnectElementsSimple(line.pBreak, pOut, 1, 0));
            line.pPallets = b.CreateAs<CGLPartSink>("CGLPartSink", "PART_SINK_", -2.8f, -4.4f);
            b.Connect(pOut, line.pPallets);
            line.pPallet =
                b.CreateAs<CGLPalletOfBara>("CGLPalletOfBara", "PALLET_OF_BARA_", 0.0f, 0.0f);
            auto* pGoods = dynamic_cast<CGLBoxOfCarton*>(line.doc.CreateBoxOfCarton());
            ASSERT_NE(pGoods, nullptr);
            pGoods->SetProductCode("P");
            pGoods->SetQuantity(6);
            pGoods->SetBaraSize(0.2f, 0.2f, 0.2f);
            pGoods->SetBaraPieces(1);
            ASSERT_EQ(line.pPallet->AddBox(pGoods), 1);
            ASSERT_EQ(pIn->AddBox(line.pPallet), 1);
            b.FinishModel();
            line.doc.SetFixedStep(0.1);
            line.doc.SetEndTime(0);
        };
        SLooseLine edited, alone;
        build(edited);
        build(alone);
        CScopedTestClock clock;
        int nStep = 0;
        const auto run = [&](int n) { RunSideBySide(edited.doc, alone.doc, clock, nStep, n); };
        for (int i = 0; i < 400 && edited.pCartons->GetAcceptedCount() < 2; ++i)
            run(1);
        ASSERT_EQ(edited.pCartons->GetAcceptedCount(), 2) << "the section unloaded no cartons";
        const std::size_t nAside = edited.pBreak->GetUnloadList().size();
        ASSERT_GT(nAside, 0u) << "no carton left set aside";

        CGLElement* pDeleted =
            bDeletePallet ? static_cast<CGLElement*>(edited.pPallet) : edited.pBreak;
        edited.doc.ClearSelection();
        edited.doc.SelectElement(pDeleted);
        edited.doc.OnDelete();
        ASSERT_EQ(edited.doc.FindElement(pDeleted->GetName()), nullptr);
        ASSERT_TRUE(edited.doc.Undo());
        edited.doc.ClearSelection();
        EXPECT_EQ(edited.pBreak->GetUnloadList().size(), nAside);

        run(1200);
        EXPECT_EQ(alone.pCartons->GetAcceptedCount(), 6);
        EXPECT_EQ(edited.pCartons->GetAcceptedCount(), alone.pCartons->GetAcceptedCount());
        EXPECT_EQ(edited.pPallets->GetAcceptedCount(), alone.pPallets->GetAcceptedCount());
        EXPECT_EQ(edited.doc.GetElementCount(), alone.doc.GetElementCount());
    }
}
