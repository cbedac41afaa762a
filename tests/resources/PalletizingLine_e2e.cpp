// The palletizing and depalletizing stations, run for twenty simulated minutes with the headless
// runner's settings: every pallet gets five boxes at the palletizing station and is emptied again
// at the depalletizing station; the part store holds every box taken off, nothing is lost; the
// model reads back byte-identical and two runs end alike.
#include "devices/loads/DePalletizingStation.h"
#include "devices/loads/PalletizingStation.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartStore.h"
#include "document/QoremuDoc.h"
#include "tests/resources/PalletLineRun.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// The boxes kept are those the part store holds.
SPalletLineRun RunPalletizingLine(const std::vector<std::uint8_t>& bytes, int nSeconds)
{
    CQoremuDoc doc;
    std::string strError;
    EXPECT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
    CGLPalletizingStation* pBuild = nullptr;
    CGLPartStore* pStore = nullptr;
    CGLPartSink* pSink = nullptr;
    for (CGLElement* p : doc.GetElements())
    {
        if (auto* pStation = dynamic_cast<CGLPalletizingStation*>(p))
            pBuild = pStation;
        if (auto* pS = dynamic_cast<CGLPartStore*>(p))
            pStore = pS;
        if (auto* pS = dynamic_cast<CGLPartSink*>(p))
            pSink = pS;
    }
    SPalletLineRun run;
    if (pBuild == nullptr || pBuild->m_pNextDevice == nullptr || pStore == nullptr ||
        pSink == nullptr || pBuild->GetInputSection() == nullptr)
    {
        ADD_FAILURE() << "the line is not as built";
        return run;
    }
    CGLElement* pBetween = pBuild->m_pNextDevice;
    StartLineRun(doc);
    CPalletsSeen seen;
    for (int i = 0; i < nSeconds; ++i)
    {
        doc.SimulationStep();
        seen.Note(pBetween, [](CGLElement& pallet) { return pallet.GetWorkCount() == 5; });
    }
    run.nFullPalletsSeen = seen.Count();
    run.bEveryFullPalletHeldFive = seen.EveryOneHeld();
    run.nBoxesKept = static_cast<long long>(pStore->m_WorkList.size());
    run.nPalletsAbsorbed = pSink->GetAcceptedCount();
    for (CGLElement* p : doc.GetElements())
        if (!run.AddSource(p) && !dynamic_cast<CGLPartSink*>(p) &&
            !dynamic_cast<CGLPartStore*>(p) && !p->IsPallet())
        {
            CElementList held = p->m_WorkList;
            for (CGLElement* pLoad : {p->m_pHeldObject1, p->m_pHeldObject2})
                if (pLoad != nullptr)
                    held.push_back(pLoad);
            for (CGLElement* pLoad : held)
            {
                if (pLoad->GetParentDevice() != p)
                    continue;
                run.strEnd += p->m_strName + " " + pLoad->GetName() + " " +
                              std::to_string(pLoad->GetLocalX()) + "\n";
                if (pLoad->IsPallet())
                {
                    ++run.nPalletsCarried;
                    run.nBoxesCarried += pLoad->GetWorkCount();
                }
                else
                    ++run.nBoxesCarried;
            }
        }
    return run;
}
} // namespace

TEST(PalletizingLine, EveryPalletGetsFiveBoxesAndIsEmptiedIntoTheStore)
{
    const std::vector<std::uint8_t> bytes =
        BuiltLineModelBytes([](CQoremuDoc& doc) { BuildPalletizingLineModel(doc); });
    const SPalletLineRun first = RunPalletizingLine(bytes, 1200);
    ExpectEveryPalletAccountedFor(first, RunPalletizingLine(bytes, 1200), 15, 12);
}
