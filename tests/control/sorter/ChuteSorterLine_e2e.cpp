// The chute sorter line built with the model builder, written, read back and run headless.
#include "control/jobs/GLJobManager.h"
#include "control/sorter/GLQUVSorterController.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/PartSink.h"
#include "devices/storage/GLQUVPackStation.h"
#include "devices/storage/GLQUVTerminal.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "kernel/Message.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/devices/storage/LineTestKit.h"
#include "tests/support/ModelTrace.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{
// A container's sorting class, then its products with their piece counts; the pieces are added
// to nPieces.
std::string Contents(CGLOricon* pBox, int& nPieces)
{
    std::string str = pBox->GetShiwakeCode() + ":";
    std::vector<std::string> names;
    pBox->GetProductNameList(names);
    for (const std::string& s : names)
    {
        const int n = pBox->GetProductQuantity(s);
        str += s + "x" + std::to_string(n);
        nPieces += n;
    }
    return str;
}

// What the run left: the containers the sink holds (sorted), then per chute the container on
// its station, the cartons still routed to it outside a container and the last count of packed
// boxes its summary showed while the batch was open, then whether the batch is done and the
// pieces found anywhere (a carton put into a container of its product becomes pieces of it).
// Every 10 steps the loads on conveyors and the workers' places are added to the trace.
std::string RunLine(CQoremuDoc& doc, std::vector<std::string>& trace)
{
    CElementList controllers, sinks, terminals;
    doc.GetElementsOfClass(controllers, RUNTIME_CLASS(CGLQUVSorterController));
    doc.GetElementsOfClass(sinks, RUNTIME_CLASS(CGLPartSink));
    doc.GetElementsOfClass(terminals, RUNTIME_CLASS(CGLQUVTerminal));
    if (controllers.size() != 1 || sinks.size() != 1 || terminals.size() != 2)
        return "no controller, sink or terminals";
    auto* pController = static_cast<CGLQUVSorterController*>(controllers[0]);
    std::map<std::string, std::string> packed; // chute -> "n/m" last seen
    CElementList workers;
    doc.GetElementsOfClass(workers, RUNTIME_CLASS(CGLInstructionListMan));
    PrepareRun(doc, 0.5, 0.1);
    for (int i = 0; i < 3600; ++i) // 30 minutes
    {
        doc.SimulationStep();
        if (i % 10 == 0)
        {
            AppendLoadTrace(doc, i, trace);
            for (CGLElement* p : workers)
                trace.push_back(p->GetName() + " " + std::to_string(p->GetPositionX()) + " " +
                                std::to_string(p->GetPositionY()));
        }
        for (const CMessage* p : pController->GetBatchSummaries())
            packed[p->GetStringParam("ChuteNo")] = std::to_string(p->GetIntParam("Counter")) + "/" +
                                                   std::to_string(p->GetIntParam("Suryou"));
    }
    int nPieces = 0;
    std::vector<std::string> shipped;
    for (CGLElement* p : sinks[0]->GetWorkList())
        if (auto* pBox = dynamic_cast<CGLOricon*>(p))
            shipped.push_back(Contents(pBox, nPieces));
    std::sort(shipped.begin(), shipped.end());
    std::string str = "sink";
    for (const std::string& s : shipped)
        str += " " + s;
    str += "; ";
    CElementList cartons;
    doc.GetElementsOfClass(cartons, RUNTIME_CLASS(CGLBoxOfCarton));
    for (CGLElement* pElement : terminals)
    {
        auto* pTerminal = static_cast<CGLQUVTerminal*>(pElement);
        CConnectionPos pos;
        auto* pStation = dynamic_cast<CGLQUVPackStation*>(
            FindFirstConnection(pTerminal, "ControlConnect1", pos));
        if (pStation == nullptr)
            return "missing station";
        str += pTerminal->GetShootNo() + ":";
        if (auto* pBox = dynamic_cast<CGLOricon*>(pStation->GetContainer()))
            str += " " + Contents(pBox, nPieces);
        std::string strWaiting;
        for (CGLElement* p : cartons)
            if (dynamic_cast<CGLOricon*>(p->GetParentDevice()) == nullptr &&
                p->GetDestination() == pTerminal->GetShootNo())
                strWaiting += static_cast<CGLBoxOfCarton*>(p)->GetProductCode();
        str += " waiting " + strWaiting + " packed " + packed[pTerminal->GetShootNo()] + "; ";
    }
    for (CGLElement* p : cartons)
        if (dynamic_cast<CGLOricon*>(p->GetParentDevice()) == nullptr)
            nPieces += static_cast<CGLBoxOfCarton*>(p)->GetQuantity();
    str += pController->GetBatchSummaries().empty() ? "batch done; " : "batch open; ";
    return str + std::to_string(nPieces) + " pieces";
}
} // namespace

// Cartons reach the chute of their product only; each terminal fills the containers its
// container line brings, a packed container is counted and carried by a worker to the sink, the
// next container takes the chute's second box; nothing is lost, and a model read again runs the
// same.
TEST(ChuteSorterLineRun, CartonsArePackedByChuteAndThePackedContainersReachTheSink)
{
    std::vector<std::uint8_t> bytes;
    {
        CQoremuDoc built;
        BuildChuteSorterModel(built);
        bytes = MakeModelBytes(built);
    }
    std::string strResults[2];
    std::vector<std::string> traces[2];
    for (int nRun = 0; nRun < 2; ++nRun)
    {
        CQoremuDoc doc;
        std::string strError;
        ASSERT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
        EXPECT_EQ(WriteModelBytes(doc), bytes); // the plan rows and stations read back whole
        // The model runs as read, without a run reset: the packing workers wait in their
        // manager's pool already.
        auto* pPacking = dynamic_cast<CGLJobManager*>(doc.FindElement("JM_PACK"));
        ASSERT_NE(pPacking, nullptr);
        EXPECT_EQ(pPacking->GetWaitingWorkers().size(), 2u);
        strResults[nRun] = RunLine(doc, traces[nRun]);
    }
    // Each chute's second box closes its batch, which the controller removes at once: the last
    // count seen while open is 1 of 2. The stations hold the next empty containers.
    EXPECT_EQ(strResults[0], "sink K1:Ax2 K1:Ax2 K2:Bx2 K2:Bx2; 05: : waiting  packed 1/2; 06: : "
                             "waiting  packed 1/2; batch done; 8 pieces");
    EXPECT_EQ(strResults[0], strResults[1]);
    EXPECT_FALSE(traces[0].empty());
    EXPECT_TRUE(traces[0] == traces[1]); // the whole run moved alike, not only its end
}
