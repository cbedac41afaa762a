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

// The boxes and pallets the sources of a line made, and those they still hold.
struct SSourceLoads
{
    // Adds the counts of a box or pallet source; false for any other element.
    bool Add(CGLElement* p)
    {
        if (auto* pSource = dynamic_cast<CGLPartSource*>(p))
        {
            nBoxesMade += pSource->GetCurrentGenerationCount();
            nBoxesHeld += pSource->GetWorkCount();
            return true;
        }
        if (auto* pPallets = dynamic_cast<CGLPalletSource*>(p))
        {
            nPalletsMade += pPallets->GetCurrentGenerationCount();
            nPalletsHeld += pPallets->GetWorkCount();
            return true;
        }
        return false;
    }
    long long nBoxesMade = 0, nPalletsMade = 0;
    long long nBoxesHeld = 0, nPalletsHeld = 0;
};
