// The chute sorter line built with the model builder, written, read back and run headless.
#include "control/sorter/GLQUVSorterController.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/storage/GLQUVPackStation.h"
#include "devices/storage/GLQUVTerminal.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "kernel/Message.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/devices/storage/LineTestKit.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// What the run left: per chute the products in its container, the cartons still on its terminal
// and its packed-box count, then the cartons elsewhere.
std::string RunLine(CQoremuDoc& doc)
{
    CElementList controllers;
    doc.GetElementsOfClass(controllers, RUNTIME_CLASS(CGLQUVSorterController));
    if (controllers.size() != 1)
        return "no controller";
    auto* pController = static_cast<CGLQUVSorterController*>(controllers[0]);
    PrepareRun(doc, 0.5, 0.1);
    for (int i = 0; i < 3600; ++i) // 30 minutes
        doc.SimulationStep();
    std::string str;
    CElementList terminals;
    doc.GetElementsOfClass(terminals, RUNTIME_CLASS(CGLQUVTerminal));
    EXPECT_EQ(terminals.size(), 2u);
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
        {
            std::vector<std::string> names;
            pBox->GetProductNameList(names);
            for (const std::string& s : names)
                str += s + "x" + std::to_string(pBox->GetProductQuantity(s));
        }
        // Cartons outside the container, routed to this chute, by product.
        CElementList cartons;
        doc.GetElementsOfClass(cartons, RUNTIME_CLASS(CGLBoxOfCarton));
        std::string strWaiting;
        for (CGLElement* p : cartons)
            if (dynamic_cast<CGLOricon*>(p->GetParentDevice()) == nullptr &&
                p->GetDestination() == pTerminal->GetShootNo())
                strWaiting += static_cast<CGLBoxOfCarton*>(p)->GetProductCode();
        str += " waiting " + strWaiting;
        for (const CMessage* p : pController->GetBatchSummaries())
            if (p->GetStringParam("ChuteNo") == pTerminal->GetShootNo())
                str += " packed " + std::to_string(p->GetIntParam("Counter")) + "/" +
                       std::to_string(p->GetIntParam("Suryou"));
        str += "; ";
    }
    return str;
}
} // namespace

// Cartons reach the chute of their product only; each terminal fills its container with one box,
// the box is counted packed and the station closes, the rest waiting on the terminal; nothing is
// lost, and a model read again runs the same.
TEST(ChuteSorterLineRun, CartonsReachTheirChutesAndFillOneBoxEach)
{
    std::vector<std::uint8_t> bytes;
    {
        CQoremuDoc built;
        BuildChuteSorterModel(built);
        bytes = MakeModelBytes(built);
    }
    std::string strResults[2];
    for (std::string& strResult : strResults)
    {
        CQoremuDoc doc;
        std::string strError;
        ASSERT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
        EXPECT_EQ(WriteModelBytes(doc), bytes); // the plan rows and stations read back whole
        strResult = RunLine(doc);
    }
    EXPECT_EQ(strResults[0], "05:Ax2 waiting AA packed 1/2; 06:Bx2 waiting BB packed 1/2; ");
    EXPECT_EQ(strResults[0], strResults[1]);
}
