// The palletizing and depalletizing line, run for thirty simulated minutes with the headless
// runner's settings: empty pallets come in from the pallet source, leave the palletizing section
// with five boxes each, are broken down box by box, and every box and pallet is accounted for; the
// model reads back byte-identical and two runs end alike.
#include "devices/conveyors/GLPalDepalSectionConveyer.h"
#include "devices/loads/PartSink.h"
#include "document/QoremuDoc.h"
#include "tests/resources/PalletLineRun.h"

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
    StartLineRun(doc);
    CPalletsSeen seen;
    for (int i = 0; i < nSeconds; ++i)
    {
        doc.SimulationStep();
        seen.Note(pBetween, [](CGLElement& pallet) { return pallet.GetWorkList().size() == 5; });
    }
    run.nBuiltPalletsSeen = seen.Count();
    run.bEveryBuiltPalletHeldFive = seen.EveryOneHeld();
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
    SSourceLoads sources;
    for (CGLElement* p : doc.GetElements())
        if (!sources.Add(p) && !dynamic_cast<CGLPartSink*>(p) && !p->IsPallet())
            for (CGLElement* pLoad : p->m_WorkList)
                if (pLoad->GetParentDevice() == p)
                    carried(p, pLoad);
    run.nBoxesMade = sources.nBoxesMade;
    run.nPalletsMade = sources.nPalletsMade;
    run.nBoxesCarried += sources.nBoxesHeld;
    run.nPalletsCarried += sources.nPalletsHeld;
    return run;
}
} // namespace

TEST(PalDepalLine, PalletsAreBuiltOfFiveBoxesAndBrokenDownWithNothingLost)
{
    const std::vector<std::uint8_t> bytes = BuiltLineModelBytes(BuildPalDepalLineModel);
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
