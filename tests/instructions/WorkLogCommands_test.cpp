#include "control/jobs/GLJobManager.h"
#include "control/jobs/GLTaskMaster.h"
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "document/QoremuDoc.h"
#include "instructions/CommandHandlers.h"
#include "platform/DateTime.h"
#include "tests/instructions/InstructionJob.h"
#include "workers/GLInstructionListMan.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
using W = CGLInstructionListMan;

// A worker of the task master TM (log code LOGCD215, process code 07) in a model whose three
// document texts are H1, H2, H3 and whose order files hold ORD1 of process code PC9; a plain
// job manager JM beside it.
struct SLogJob : SJob
{
    SLogJob()
    {
        auto* pTaskMaster = new CGLTaskMaster;
        pTaskMaster->m_strName = "TM";
        pTaskMaster->SetDocument(&doc);
        doc.AddElement(pTaskMaster, true);
        pTaskMaster->InitializeElement();
        pTaskMaster->SetExtraText("LOGCD215");
        pTaskMaster->SetProcessCode("07");
        auto* pManager = new CGLJobManager;
        pManager->m_strName = "JM";
        pManager->SetDocument(&doc);
        doc.AddElement(pManager, true);
        for (int i = 0; i < 3; ++i)
            doc.GetRecord().m_strTexts[i] = "H" + std::to_string(i + 1);
        auto* pOrders = dynamic_cast<COrderFileDB*>(doc.GetRecord().m_pOrderFileDB.get());
        auto* pOrder = new COrderInfo("ORD1", CDateTime(2026, 1, 5, 8, 0, 0), "Picking", "", "PC9");
        if (pOrders == nullptr || !pOrders->RegisterOrderFile(pOrder))
            ADD_FAILURE() << "the order file could not be registered";
        worker.SetManagerName("TM");
    }
};
} // namespace

// The record heads: the document texts, the task master's process code, manager, order and the
// order's code ("ZZZZZ" for an order the model does not hold), the kind and the log code.
TEST(WorkLogCommands, RecordHeadsNameTheTaskMasterAndTheOrder)
{
    SLogJob job;
    struct SCase
    {
        const char* pszManager;
        const char* pszOrder;
        int nKind;
        const char* pszHeader;
        const char* pszRecord;
    };
    for (const SCase& c : {
             SCase{"TM", "ORD1", 0, "TM,filename,0", "H1,H2,H3,07,TM,ORD1,PC9,0,LOGCD215"},
             SCase{"TM", "ORD1", 1, "TM,filename,1", "H1,H2,H3,07,TM,ORD1,PC9,1,LOGCD215"},
             SCase{"TM", "ORD9", 1, "TM,filename,1", "H1,H2,H3,07,TM,ORD9,ZZZZZ,1,LOGCD215"},
             SCase{"TM", "", 0, "TM,filename,0", "H1,H2,H3,07,TM,,ZZZZZ,0,LOGCD215"},
             SCase{"TM", "ORD1", 2, "UnKnown log", "UnKnown log"},
             SCase{"JM", "ORD1", 0, "UnKnown Manager", "UnKnown Manager"},
             SCase{"JM", "ORD1", 2, "UnKnown Manager", "UnKnown Manager"},
             SCase{"NOBODY", "ORD1", 1, "UnKnown Manager", "UnKnown Manager"},
         })
    {
        job.worker.SetManagerName(c.pszManager);
        job.worker.SetStatusText(W::TEXT_ORDER_ID, c.pszOrder);
        EXPECT_EQ(ManagerLogHeader(job.worker, c.nKind), c.pszHeader)
            << c.pszManager << " " << c.pszOrder << " " << c.nKind;
        EXPECT_EQ(ManagerLogRecord(job.worker, c.nKind), c.pszRecord)
            << c.pszManager << " " << c.pszOrder << " " << c.nKind;
    }
}

// The log commands never fail, whatever the manager, and leave the worker's texts as they were.
TEST(WorkLogCommands, TheLogCommandsRunForAnyManagerAndChangeNothing)
{
    SLogJob job;
    job.worker.SetStatusText(W::TEXT_WORK_COUNTS, "1,0,0,,");
    job.worker.SetStatusText(W::TEXT_WORK_VALUES, "k=v");
    for (const char* pszManager : {"TM", "JM", ""})
    {
        job.worker.SetManagerName(pszManager);
        EXPECT_TRUE(job.RunAll(
            {"SET_START_KLV_LOG", "SET_START_WORK_LOG", "SET_END_KLV_LOG", "SET_END_WORK_LOG"}))
            << pszManager;
        EXPECT_EQ(job.worker.GetStatusText(W::TEXT_WORK_COUNTS), "1,0,0,,");
        EXPECT_EQ(job.worker.GetStatusText(W::TEXT_WORK_VALUES), "k=v");
    }
}
