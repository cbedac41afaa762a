// The linear track system model run headless: with AutoMode on, the shuttles bring the stored
// pallets out to the shipping section of their level, one every shipping interval, from the
// fuller rack first; the racks' fill falls as they go. A reloaded copy runs alike.
#include "control/GLIOSection2.h"
#include "devices/storage/RackLocationArray.h"
#include "devices/vehicles/GLLinearTrack.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "document/QoremuDoc.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/ModelTrace.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A shipping section that passes every load it takes on at once: it counts the load as shipped
// and hands it to the document for removal.
class CTestShippingSection : public CGLIOSection2
{
    DECLARE_SERIAL(CTestShippingSection)
public:
    CTestShippingSection() = default;
    CTestShippingSection(float x, float z, float y, const std::string& strName, int nNumber,
                         CElementDocServices* pDocument)
    {
        SetPosition(x, z, y);
        m_strName = strName;
        m_nId = nNumber;
        m_pDocument = pDocument;
    }
    float GetFreeRoom(CGLElement*, CGLElement*) override { return 3.0f; }
    float GetFreeRoomThrough(CGLElement*, CGLElement*) override { return 3.0f; }
    int AddBox(CGLElement* pLoad) override
    {
        s_Shipped.push_back(pLoad->m_strName);
        pLoad->SetParentLink(nullptr);
        if (m_pDocument != nullptr)
            m_pDocument->RemoveElementLater(pLoad);
        return 1;
    }
    static std::vector<std::string> s_Shipped;
};
IMPLEMENT_SERIAL(CTestShippingSection, CGLIOSection2, 1)
std::vector<std::string> CTestShippingSection::s_Shipped;

CGLLinearTrackSystem* FindSystem(CQoremuDoc& doc)
{
    for (CGLElement* p : doc.GetElements())
        if (auto* pSystem = dynamic_cast<CGLLinearTrackSystem*>(p))
            return pSystem;
    return nullptr;
}

struct STrackRun
{
    std::vector<std::string> shipped;
    std::vector<std::pair<int, int>> counts; // rack 1 and rack 2 after each interval
    std::vector<float> fill;
};

STrackRun RunTrackModel(CQoremuDoc& doc, int nIntervals)
{
    STrackRun run;
    CTestShippingSection::s_Shipped.clear();
    CGLLinearTrackSystem* pSystem = FindSystem(doc);
    EXPECT_NE(pSystem, nullptr);
    if (pSystem == nullptr)
        return run;
    StartFixedStepRun(doc, 0.1, 0.1);
    // The run reset empties the racks: the pallets go in again as a stock would put them.
    for (int nLevel = 1; nLevel <= 6; ++nLevel)
        for (auto [nBank, nBay] : {std::pair{1, 5}, std::pair{2, 5}, std::pair{2, 6}})
            if (nBay == 5 || nLevel <= 3)
            {
                auto* p = new CMessage;
                p->SetCommand(nBank == 1 ? "AddPalletToRack1" : "AddPalletToRack2");
                p->SetIntParam("Bank", nBank);
                p->SetIntParam("Bay", nBay);
                p->SetIntParam("Level", nLevel);
                pSystem->ExecuteCommand(p);
            }
    run.fill.push_back(pSystem->GetFillPercent());
    for (int k = 0; k < nIntervals; ++k)
    {
        for (int i = 0; i < 200; ++i)
            doc.SimulationStep();
        run.counts.emplace_back(static_cast<int>(pSystem->GetRackList(1).size()),
                                static_cast<int>(pSystem->GetRackList(2).size()));
        run.fill.push_back(pSystem->GetFillPercent());
    }
    run.shipped = CTestShippingSection::s_Shipped;
    return run;
}
} // namespace

TEST(LinearTrackSystemModel, PalletsLeaveOnePerIntervalFromTheFullerRack)
{
    CRuntimeRegistry::Global().Add<CTestShippingSection>();
    CQoremuDoc doc;
    BuildLinearTrackSystemModel(doc, "CTestShippingSection");
    CGLLinearTrackSystem* pSystem = FindSystem(doc);
    ASSERT_NE(pSystem, nullptr);
    EXPECT_EQ(pSystem->GetRackList(1).size(), 6u);
    EXPECT_EQ(pSystem->GetRackList(2).size(), 9u);
    EXPECT_NE(pSystem->GetServingTrack(6), nullptr);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(doc);

    const STrackRun run = RunTrackModel(doc, 8);
    // One pallet per 20 s interval: bank 2 until the racks are even, then bank 1 on the tie.
    const std::vector<std::pair<int, int>> counts = {{6, 8}, {6, 7}, {6, 6}, {5, 6},
                                                     {5, 5}, {4, 5}, {4, 4}, {3, 4}};
    EXPECT_EQ(run.counts, counts);
    EXPECT_EQ(run.shipped.size(), 7u) << "the last pallet is still on its way";
    // A pallet leaves the rack array when its shuttle takes it, in the interval after its start.
    for (std::size_t i = 2; i < run.fill.size(); ++i)
        EXPECT_LT(run.fill[i], run.fill[i - 1]) << i;
    EXPECT_FLOAT_EQ(run.fill[1], run.fill[0]);

    CQoremuDoc copy;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(copy, bytes, &strError)) << strError;
    const STrackRun again = RunTrackModel(copy, 8);
    EXPECT_EQ(again.counts, run.counts);
    EXPECT_EQ(again.shipped.size(), run.shipped.size());
}
