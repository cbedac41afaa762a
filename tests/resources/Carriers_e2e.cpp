// A carrier of loose goods, a folding container and a picking cart travel a conveyor line into
// a sink, in a model that is written and read back first.
#include "devices/conveyors/GLConveyer.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PickingCart.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{
// What a load carries, as text: its class, and per product the pieces held.
std::string Contents(CGLElement* p)
{
    std::string str = p->GetRuntimeClass()->m_lpszClassName;
    auto* pCarrier = dynamic_cast<CGLPalletOfBara*>(p);
    if (pCarrier == nullptr)
        return str;
    for (const char* pszProduct : {"A", "B", "C"})
        str +=
            std::string(" ") + pszProduct + std::to_string(pCarrier->CountProduct(pszProduct, ""));
    return str;
}
} // namespace

TEST(CarrierLine, ModelReadsBackAndTheSinkRemovesEveryLoadWithItsContents)
{
    std::vector<std::uint8_t> bytes;
    {
        CQoremuDoc doc;
        BuildCarrierLineModel(doc);
        bytes = MakeModelBytes(doc);
    }
    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
    EXPECT_EQ(WriteModelBytes(doc), bytes);

    // Every load of the model and what each carrier holds.
    std::vector<std::string> loads;
    std::map<std::string, std::string> contents;
    CGLPartSink* pSink = nullptr;
    for (CGLElement* p : doc.GetElements())
    {
        if (auto* pLoad = dynamic_cast<CBASEWork*>(p))
        {
            loads.push_back(pLoad->GetName());
            if (dynamic_cast<CGLPalletOfBara*>(p) != nullptr && p->GetParentDevice() != nullptr &&
                dynamic_cast<CGLConveyer*>(p->GetParentDevice()) != nullptr)
                contents[p->GetName()] = Contents(p);
        }
        if (auto* s = dynamic_cast<CGLPartSink*>(p))
            pSink = s;
    }
    ASSERT_NE(pSink, nullptr);
    ASSERT_EQ(contents.size(), 3u);
    EXPECT_EQ(loads.size(), 3u + 3u + 1u + 2u + 1u); // carriers, cartons, containers on the cart
    std::vector<std::string> held;
    for (const auto& [strName, strContents] : contents)
        held.push_back(strContents);
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, (std::vector<std::string>{"CGLOricon A12 B0 C0", "CGLPalletOfBara A5 B3 C2",
                                              "CGLPickingCart A0 B4 C0"}));

    doc.SetEndTime(0);
    doc.SetFixedStep(0.5);
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    doc.StartSimulation();
    std::map<std::string, std::string> arrived;
    for (int i = 0; i < 200 && arrived.size() < 3; ++i) // 100 s at most
    {
        doc.SimulationStep();
        for (CGLElement* p : pSink->GetWorkList())
            arrived.emplace(p->GetName(), Contents(p));
    }
    EXPECT_EQ(arrived, contents); // each arrived as it left
    for (int i = 0; i < 20; ++i)  // the sink removes what it holds, one a second
        doc.SimulationStep();
    EXPECT_EQ(pSink->GetAcceptedCount(), 3);
    for (const std::string& strName : loads)
        EXPECT_EQ(doc.FindElement(strName), nullptr) << strName;
}
