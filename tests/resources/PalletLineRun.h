#pragma once

// What the runs of the pallet lines share: the model as built, saved and read back, the run the
// headless runner makes, the pallets seen passing a place of the line and the loads its sources
// made and still hold. Inline: it needs the model builder, which only the test programs that
// build models link.

#include "devices/RegisterAllClasses.h"
#include "devices/loads/PalletSource.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The file of the model pfnBuild builds, which reads back byte-identical.
inline std::vector<std::uint8_t> BuiltLineModelBytes(void (*pfnBuild)(CQoremuDoc&))
{
    RegisterAllClasses();
    CQoremuDoc built;
    pfnBuild(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc again;
    std::string strError;
    if (!ReadModelBytes(again, bytes, &strError))
        ADD_FAILURE() << "the model does not read back: " << strError;
    else
        EXPECT_EQ(WriteModelBytes(again), bytes); // reads back byte-identical
    return bytes;
}

// Starts the run the headless runner makes: steps of 1 s cut into sub-steps of at most 0.1 s,
// without an end.
inline void StartLineRun(CQoremuDoc& doc)
{
    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    doc.StartSimulation();
}

// The loads seen on a place of the line, each once by its name (an absorbed pallet's storage is
// used again), and whether every one was a pallet that held what it should.
class CPalletsSeen
{
public:
    // Notes the loads on pHolder not seen before; holds(pallet) says whether a pallet holds
    // what it should.
    template <class F> void Note(const CGLElement* pHolder, F holds)
    {
        for (CGLElement* p : pHolder->m_WorkList)
        {
            if (std::find(m_names.begin(), m_names.end(), p->m_strName) != m_names.end())
                continue;
            m_names.push_back(p->m_strName);
            m_bEveryOneHeld &= p->IsPallet() && holds(*p);
        }
    }
    long long Count() const { return static_cast<long long>(m_names.size()); }
    bool EveryOneHeld() const { return m_bEveryOneHeld; }

private:
    std::vector<std::string> m_names;
    bool m_bEveryOneHeld = true;
};

// What a run of a pallet line ends with: the boxes and pallets its sources made, the boxes taken
// off the pallets and kept at the line's end and the pallets absorbed, what the line still
// carries (its sources' loads among it), the full pallets seen once each, and where every
// carried load stands.
struct SPalletLineRun
{
    // Adds the counts of a box or pallet source; false for any other element.
    bool AddSource(CGLElement* p)
    {
        if (auto* pSource = dynamic_cast<CGLPartSource*>(p))
        {
            nBoxesMade += pSource->GetCurrentGenerationCount();
            nBoxesCarried += pSource->GetWorkCount();
            return true;
        }
        if (auto* pPallets = dynamic_cast<CGLPalletSource*>(p))
        {
            nPalletsMade += pPallets->GetCurrentGenerationCount();
            nPalletsCarried += pPallets->GetWorkCount();
            return true;
        }
        return false;
    }
    long long nBoxesMade = 0, nPalletsMade = 0;
    long long nBoxesKept = 0, nPalletsAbsorbed = 0;
    long long nBoxesCarried = 0, nPalletsCarried = 0;
    long long nFullPalletsSeen = 0;
    bool bEveryFullPalletHeldFive = true;
    std::string strEnd;
};

// At least nMade pallets made and nSeen seen full, each with five boxes; all but the last two
// absorbed, five boxes kept for each; no box and no pallet lost; and a second run ends alike.
inline void ExpectEveryPalletAccountedFor(const SPalletLineRun& first, const SPalletLineRun& second,
                                          long long nMade, long long nSeen)
{
    EXPECT_GE(first.nPalletsMade, nMade);
    EXPECT_GE(first.nFullPalletsSeen, nSeen);
    EXPECT_TRUE(first.bEveryFullPalletHeldFive);
    EXPECT_GE(first.nPalletsAbsorbed, first.nFullPalletsSeen - 2);
    EXPECT_GE(first.nBoxesKept, 5 * first.nPalletsAbsorbed);
    EXPECT_EQ(first.nBoxesMade, first.nBoxesKept + first.nBoxesCarried) << first.strEnd;
    EXPECT_EQ(first.nPalletsMade, first.nPalletsAbsorbed + first.nPalletsCarried) << first.strEnd;
    EXPECT_EQ(second.nBoxesKept, first.nBoxesKept);
    EXPECT_EQ(second.nPalletsAbsorbed, first.nPalletsAbsorbed);
    EXPECT_EQ(second.strEnd, first.strEnd);
}
