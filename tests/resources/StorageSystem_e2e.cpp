// The storage-system crane with flow racks run headless: boxes whose bar code names a chute are
// put into that chute until it is full, the others into the pallet cells above the flow racks.
// A reloaded copy runs alike.
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLShootConveyer.h"
#include "devices/cranes/GLGyrdCrane.h"
#include "document/QoremuDoc.h"
#include "kernel/Message.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/ModelTrace.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Counts the "FinishStoring" reports it is handed (and owns the messages).
class CStoringCounter : public CGLElement
{
public:
    void ExecuteCommand(CMessage* p) override
    {
        if (p->GetCommand() == "ReportEvent" && p->GetEventName() == "FinishStoring")
            ++m_nReports;
        delete p;
    }
    int m_nReports = 0;
};

struct SStorageRun
{
    int nInChute = 0;          // boxes in the named chute
    int nChuteCodesInRack = 0; // boxes of the chute's bar code in pallet cells
    int nOthersInRack = 0;     // the other boxes in pallet cells
    int nInOtherChutes = 0;    // boxes in any other chute (none expected)
    int nReports = 0;
    std::vector<std::string> trace;
};

CGLGyrdCrane* FindCrane(CQoremuDoc& doc)
{
    for (CGLElement* p : doc.GetElements())
        if (auto* pCrane = dynamic_cast<CGLGyrdCrane*>(p))
            return pCrane;
    return nullptr;
}

SStorageRun RunStorageModel(CQoremuDoc& doc, int nSeconds, bool bSubscribe)
{
    SStorageRun run;
    CGLGyrdCrane* pCrane = FindCrane(doc);
    EXPECT_NE(pCrane, nullptr);
    if (pCrane == nullptr)
        return run;
    CStoringCounter watcher;
    watcher.m_strName = "WATCH";
    StartFixedStepRun(doc, 0.1, 0.1);
    if (bSubscribe)
    {
        pCrane->AddNeighbour("WATCH", &watcher);
        auto* pSubscribe = new CMessage;
        pSubscribe->SetCommand("SetReportEvent");
        pSubscribe->SetEventName("FinishStoring");
        pSubscribe->SetOriginName("WATCH");
        pCrane->ExecuteCommand(pSubscribe);
    }
    for (int i = 1; i <= nSeconds * 10; ++i)
    {
        doc.SimulationStep();
        if (i % 600 == 0)
            AppendLoadTrace(doc, i, run.trace);
    }
    const std::string strCode = "bar-01-02-01";
    for (const CElementList* pList : {&pCrane->m_WorkList, &pCrane->m_WorkList2})
        for (CGLElement* p : *pList)
        {
            if (auto* pChute = dynamic_cast<CGLShootConveyer*>(p))
            {
                for (CGLElement* pBox : pChute->m_WorkList)
                    ++(pChute->m_strBarCode == strCode && pBox->m_strBarCode == strCode
                           ? run.nInChute
                           : run.nInOtherChutes);
                continue;
            }
            ++(p->m_strBarCode == strCode ? run.nChuteCodesInRack : run.nOthersInRack);
            EXPECT_EQ(p->m_nLevel, 5) << p->m_strName;
        }
    run.nReports = watcher.m_nReports;
    if (bSubscribe)
        pCrane->AddNeighbour("WATCH", nullptr);
    return run;
}
} // namespace

TEST(StorageSystemModel, ChuteBoxesFillTheirChuteAndTheRestGoToPalletCells)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildStorageSystemModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc first;
    ASSERT_TRUE(ReadModelBytes(first, bytes));
    EXPECT_EQ(WriteModelBytes(first), bytes); // reads back byte-identical
    // A box every 60 s from each source for 14 minutes; the crane stores about one a minute.
    const SStorageRun run = RunStorageModel(first, 840, false);
    EXPECT_EQ(run.nInChute, 10);         // the level-1 chute's ten places
    EXPECT_GE(run.nChuteCodesInRack, 1); // once the chute was full
    EXPECT_GE(run.nOthersInRack, 10);
    EXPECT_EQ(run.nInOtherChutes, 0);
    CQoremuDoc second;
    ASSERT_TRUE(ReadModelBytes(second, bytes));
    EXPECT_EQ(RunStorageModel(second, 840, false).trace, run.trace);
}

// Every box put away, into a chute or a cell, is reported once to the "FinishStoring" subscriber.
TEST(StorageSystemModel, ASubscriberHearsOfEveryStoredBox)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    BuildStorageSystemModel(doc);
    const SStorageRun run = RunStorageModel(doc, 840, true);
    EXPECT_EQ(run.nReports, run.nInChute + run.nChuteCodesInRack + run.nOthersInRack);
}
