// The palletizing and depalletizing line, run for thirty simulated minutes with the headless
// runner's settings: empty pallets come in from the pallet source, leave the palletizing section
// with five boxes each, are broken down box by box, and every box and pallet is accounted for; the
// model reads back byte-identical and two runs end alike.
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLPalDepalSectionConveyer.h"
#include "devices/loads/PalletSource.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
struct SPalDepalRun
{
    long long nBoxesMade = 0, nPalletsMade = 0;
    long long nBoxesAbsorbed = 0, nPalletsAbsorbed = 0;
    long long nBoxesCarried = 0, nPalletsCarried = 0;
    long long nBuiltPalletsSeen = 0; // pallets between the sections, each seen once
    bool bEveryBuiltPalletHeldFive = true;
    std::string strEnd; // where every carried load stands at the end
};

SPalDepalRun RunPalDepalLine(const std::vector<std::uint8_t>& bytes, int nSeconds)
{
    CQoremuDoc doc;
    std::string strError;
    EXPECT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
    CGLPalDepalSectionConveyer* pBuild = nullptr;
    CGLPalDepalSectionConveyer* pBreak = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (auto* pSection = dynamic_cast<CGLPalDepalSectionConveyer*>(p))
            (pSection->IsDepalletizer() ? pBreak : pBuild) = pSection;
    SPalDepalRun run;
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
    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    doc.StartSimulation();
    std::vector<std::string> seen; // by name: an absorbed pallet's storage is used again
    for (int i = 0; i < nSeconds; ++i)
    {
        doc.SimulationStep();
        for (CGLElement* pPallet : pBetween->m_WorkList)
        {
            if (std::find(seen.begin(), seen.end(), pPallet->m_strName) != seen.end())
                continue;
            seen.push_back(pPallet->m_strName);
            run.bEveryBuiltPalletHeldFive &=
                pPallet->IsPallet() && pPallet->GetWorkList().size() == 5;
        }
    }
    run.nBuiltPalletsSeen = static_cast<long long>(seen.size());
    run.nBoxesAbsorbed = pBoxSink->GetAcceptedCount();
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
        if (auto* pSource = dynamic_cast<CGLPartSource*>(p))
        {
            run.nBoxesMade += pSource->GetCurrentGenerationCount();
            run.nBoxesCarried += pSource->GetWorkCount();
        }
        else if (auto* pPallets = dynamic_cast<CGLPalletSource*>(p))
        {
            run.nPalletsMade += pPallets->GetCurrentGenerationCount();
            run.nPalletsCarried += pPallets->GetWorkCount();
        }
        else if (!dynamic_cast<CGLPartSink*>(p) && !p->IsPallet())
            for (CGLElement* pLoad : p->m_WorkList)
                if (pLoad->GetParentDevice() == p)
                    carried(p, pLoad);
    return run;
}
} // namespace

TEST(PalDepalLine, PalletsAreBuiltOfFiveBoxesAndBrokenDownWithNothingLost)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildPalDepalLineModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    {
        CQoremuDoc again;
        ASSERT_TRUE(ReadModelBytes(again, bytes));
        EXPECT_EQ(WriteModelBytes(again), bytes); // reads back byte-identical
    }
    const SPalDepalRun first = RunPalDepalLine(bytes, 1800);
    EXPECT_GE(first.nPalletsMade, 55);
    EXPECT_GE(first.nBuiltPalletsSeen, 55);
    EXPECT_TRUE(first.bEveryBuiltPalletHeldFive);
    EXPECT_GE(first.nPalletsAbsorbed, first.nBuiltPalletsSeen - 2);
    EXPECT_GE(first.nBoxesAbsorbed, 5 * first.nPalletsAbsorbed);
    EXPECT_EQ(first.nBoxesMade, first.nBoxesAbsorbed + first.nBoxesCarried);
    EXPECT_EQ(first.nPalletsMade, first.nPalletsAbsorbed + first.nPalletsCarried);
    const SPalDepalRun second = RunPalDepalLine(bytes, 1800);
    EXPECT_EQ(second.nBoxesAbsorbed, first.nBoxesAbsorbed);
    EXPECT_EQ(second.nPalletsAbsorbed, first.nPalletsAbsorbed);
    EXPECT_EQ(second.strEnd, first.strEnd);
}
