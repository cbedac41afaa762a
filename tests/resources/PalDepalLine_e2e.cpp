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
