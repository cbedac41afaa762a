/*
 * Runs query and report instruction lines on a worker and checks what reaches the element they
 * name, which variable names the worker notes, and the work state it is left in. SCommJob puts a
 * recording host into the document; a line finds it by name and calls one of its operations, which
 * logs the call as text. A query also notes its output variables, and a later Receive call from
 * the same element fills them in order. Reports hand over records by address and wait in the same
 * HALT state. The last tests step the worker by hand and release it at its job manager.
 */
#include "control/jobs/GLJobManager.h"
#include "data/LabelRecords.h"
#include "data/OrderRecords.h"
#include "devices/conveyors/GLConveyer.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "platform/Messages.h"
#include "tests/instructions/InstructionJob.h"
#include "workers/ParametersOfILM.h"

#include <deque>
#include <gtest/gtest.h>
#include <string>

namespace
{
// A host stand-in: an element whose query and report operations keep what each call handed it.
class CRecordingHost : public CGLElement
{
public:
    int OnQueryDeliveryInfo(const std::string& w, const std::string& p) override
    {
        return Note("delivery", w, p);
    }
    int OnQueryNextDeliveryInfo(const std::string& w) override { return Note("next", w); }
    int OnQueryEntryLocation(const std::string& w, const std::string& p,
                             const std::string& m) override
    {
        return Note("entry", w, p + "/" + m);
    }
    int OnQueryReentryLocation(const std::string& w, const std::string& p,
                               const std::string& m) override
    {
        return Note("reentry", w, p + "/" + m);
    }
    int OnQueryShippingLocation(const std::string& w) override { return Note("shipping", w); }
    int OnQueryPickingInfo(const std::string& w) override { return Note("picking", w); }
    int OnQueryPickingInfo2(const std::string& w, const std::string& l) override
    {
        return Note("picking2", w, l);
    }
    int OnQueryPickingInfo3(const std::string& w, const std::string& l) override
    {
        return Note("picking3", w, l);
    }
    int OnQueryPalletPickingInfo(const std::string& w, const std::string& p) override
    {
        return Note("pallet", w, p);
    }
    int OnQueryPalletPickingInfo2(const std::string& w, const std::string& p) override
    {
        return Note("pallet2", w, p);
    }
    int OnQueryLabelInfo(const std::string& w, const std::string& h, const std::string& p,
                         int n) override
    {
        // Counted while the command is still running, so a test can see whether the name was noted
        // before or after the host was asked.
        if (m_pAsker != nullptr)
            m_nNotedWhenAsked = static_cast<int>(m_pAsker->GetAnswerNames().size());
        return Note("label", w, h + "/" + p + "/" + std::to_string(n));
    }
    int OnRequestLabelInfo(const std::string& w, CObject* p) override
    {
        m_pHanded = p;
        // -1 stands for no asker set, apart from 0, which means asked before anything was noted.
        m_nNotedWhenAsked = m_pAsker ? static_cast<int>(m_pAsker->GetAnswerNames().size()) : -1;
        return Note("request", w);
    }
    int OnReportDeliverComplete(const std::string& w, CObject* p) override
    {
        m_pHanded = p;
        return Note("delivered", w);
    }
    int OnReportEntryComplete(const std::string& w, const std::string& l) override
    {
        return Note("entered", w, l);
    }
    int OnReportReentryComplete(const std::string& w, const std::string& l) override
    {
        return Note("reentered", w, l);
    }
    int OnReportRealEntry(const std::string& w, const std::string& l, CObList& products) override
    {
        // The address of the list itself, so a test can tell the record's own list from a copy.
        m_pHanded = &products;
        return Note("realentry", w, l);
    }
    int OnReportRealPicking(const std::string& w, CObject* p) override
    {
        m_pHanded = p;
        return Note("realpicking", w);
    }
    int OnReportPalletProductsLink(const std::string& w, const std::string& p, const std::string& t,
                                   CObList& products) override
    {
        m_pHanded = &products;
        return Note("link", w, p + "/" + t);
    }
    int OnReportJobEnd(const std::string& w) override { return Note("jobend", w); }
    // The three reports share one word; the digit shows which operation was called.
    int OnReportPickingComplete(const std::string& w) override { return Note("complete", w, "1"); }
    int OnReportPickingComplete2(const std::string& w) override { return Note("complete", w, "2"); }
    int OnReportPickingComplete3(const std::string& w) override { return Note("complete", w, "3"); }
    int OnReportTantou(const std::string& w, const std::string& e, const std::string& a,
                       const std::string& t, const std::string& p) override
    {
        // Run together without separators, so the test's values carry a letter each: E1, A2, T3,
        // P4.
        return Note("tantou", w, e + a + t + p);
    }

    // Logs one call as what:worker:value. An operation without a value still ends in a colon, as
    // in "jobend:ILM_1:". Returns 0, which the operations pass on as their own result.
    int Note(const char* pszWhat, const std::string& strWorker, const std::string& strValue = "")
    {
        m_Calls.push_back(std::string(pszWhat) + ":" + strWorker + ":" + strValue);
        return 0;
    }
    std::deque<std::string> m_Calls;
    const void* m_pHanded = nullptr;           // the object the last call was given
    CGLInstructionListMan* m_pAsker = nullptr; // whose noted answers a label query looks at
    int m_nNotedWhenAsked = -1;
};

struct SCommJob : SJob
{
    SCommJob()
    {
        doc.SetBatchRun(1);
        pHost = new CRecordingHost;
        pHost->m_strName = "HOST";
        doc.AddElement(pHost, true);
    }

    // Joins the noted names in order, each closed by a semicolon; no names give an empty text. The
    // cast is there because GetAnswerNames is called on the worker of a const job; the names are
    // only read.
    std::string Noted() const
    {
        std::string str;
        for (const std::string& s : const_cast<CGLInstructionListMan&>(worker).GetAnswerNames())
            str += s + ";";
        return str;
    }

    CRecordingHost* pHost = nullptr;
    CScopedMessageRecorder messages;
};
} // namespace

TEST(CommManagerCommands, QueriesNoteTheirOutputsInOrderAndWaitForTheAnswer)
{
    SCommJob job;
    ASSERT_TRUE(job.RunAll({"QUERY_PICKING_INFO, HOST, @n, @dev, @loc, @info, @st"}));
    EXPECT_EQ(job.Noted(), "@n;@dev;@loc;@info;@st;");
    EXPECT_EQ(job.worker.GetWorkState(), CGLInstructionListMan::ILM_STATE_HALT);
    EXPECT_EQ(job.pHost->m_Calls.back(), "picking:ILM_1:");
    // An answer from another element is not taken; the host's fills three names.
    EXPECT_FALSE(job.worker.ReceiveEntryLocation(&job.worker, "A1-01-01-01"));
    job.worker.ReceiveEntryLocation(job.pHost, "A1-01-02-03");
    EXPECT_EQ(job.Noted(), "@info;@st;");

    job.worker.GetAnswerNames().clear();
    const struct
    {
        // The line, the text the host must log, and the names that must be noted. The "/0" after
        // P7 and P6 is a third argument the line does not give, and @results is input, so it is
        // not among the noted names.
        const char* pszLine;
        const char* pszCall;
        const char* pszNoted;
    } cases[] = {
        {"QUERY_DELIVERY_INFO, HOST, P1, @list, @st", "delivery:ILM_1:P1", "@list;@st;"},
        {"QUERY_NEXT_DELIVERY_INFO, HOST, @list, @st", "next:ILM_1:", "@list;@st;"},
        {"QUERY_ENTRY_LOCATION, HOST, P7, @n, @d, @l", "entry:ILM_1:P7/0", "@n;@d;@l;"},
        {"QUERY_REENTRY_LOCATION, HOST, P6, @n, @d, @l", "reentry:ILM_1:P6/0", "@n;@d;@l;"},
        {"QUERY_SHIPPING_LOCATION, HOST, @n, @d, @l, @st", "shipping:ILM_1:", "@n;@d;@l;@st;"},
        {"QUERY_PICKING_INFO2, HOST, L9, @n, @d, @l, @i, @st", "picking2:ILM_1:L9",
         "@n;@d;@l;@i;@st;"},
        {"QUERY_PICKING_INFO3, HOST, PL3, @home, @list, @st", "picking3:ILM_1:PL3",
         "@home;@list;@st;"},
        {"QUERY_PALLET_PICKING_INFO, HOST, P5, @list, @count", "pallet:ILM_1:P5", "@list;@count;"},
        {"QUERY_PALLET_PICKING_INFO2, HOST, P8, @list", "pallet2:ILM_1:P8", "@list;"},
        {"QUERY_LABEL_INFO, HOST, H1, PRODUCT, 4, @label", "label:ILM_1:H1/PRODUCT/4", "@label;"},
        {"REQUEST_LABEL_INFO, HOST, @results, @shipno", "request:ILM_1:", "@shipno;"},
    };
    for (const auto& c : cases)
    {
        job.worker.GetAnswerNames().clear();
        ASSERT_TRUE(job.RunAll({c.pszLine})) << c.pszLine;
        EXPECT_EQ(job.pHost->m_Calls.back(), c.pszCall) << c.pszLine;
        EXPECT_EQ(job.Noted(), c.pszNoted) << c.pszLine;
    }
    // The cast gives null both when the variable holds nothing and when it holds another type, so
    // the assertion covers both.
    const auto* pLabel =
        dynamic_cast<const CLabelInfoOfOneProduct*>(job.worker.GetVariables().GetList("@label"));
    ASSERT_NE(pLabel, nullptr) << "the record waits in the variable before any answer";
    EXPECT_EQ(pLabel->m_strProduct, "PRODUCT");
    EXPECT_EQ(pLabel->m_nQuantity, 4);
    // The label record's name is noted before the manager is asked: an answer at once finds it.
    job.worker.GetAnswerNames().clear();
    job.pHost->m_pAsker = &job.worker;
    ASSERT_TRUE(job.RunAll({"QUERY_LABEL_INFO, HOST, H1, PRODUCT, 4, @label"}));
    // One name was already noted when the host was asked. With 0, an answer given from inside the
    // query would find no variable to fill.
    EXPECT_EQ(job.pHost->m_nNotedWhenAsked, 1);
    EXPECT_EQ(job.worker.GetWorkState(), CGLInstructionListMan::ILM_STATE_HALT);

    // The label request hands over the object the variable holds, and notes its output after.
    job.worker.GetAnswerNames().clear();
    auto* pResults = new CObList;
    job.worker.GetVariables().SetList("@results", pResults);
    ASSERT_TRUE(job.RunAll({"REQUEST_LABEL_INFO, HOST, @results, @shipno"}));
    EXPECT_EQ(job.pHost->m_pHanded, pResults);
    // The opposite order from the label query: nothing is noted during the call, @shipno just
    // after it.
    EXPECT_EQ(job.pHost->m_nNotedWhenAsked, 0);
    EXPECT_EQ(job.Noted(), "@shipno;");

    // Names and state are cleared by hand, because the checks below must show that a failing query
    // leaves both alone; the HALT of the line before would hide it.
    job.worker.GetAnswerNames().clear();
    job.worker.SetWorkState(0);
    // @none is never set and NOBODY is no element, so neither line finds a host. Halting here
    // would leave the worker waiting for an answer that nobody sends.
    EXPECT_FALSE(job.RunAll({"QUERY_ENTRY_LOCATION, @none, P7, @n, @d, @l"}));
    EXPECT_FALSE(job.RunAll({"QUERY_ENTRY_LOCATION, NOBODY, P7, @n, @d, @l"}));
    EXPECT_EQ(job.Noted(), "") << "a failing query notes nothing";
    EXPECT_EQ(job.worker.GetWorkState(), 0);
}

TEST(CommManagerCommands, ReportsHandOverAndWait)
{
    SCommJob job;
    job.worker.SetEmployeeCode("E1");
    job.worker.SetJobArea("A2");
    job.worker.SetJobType("T3");
    job.worker.SetJobProcess("P4");
    // RunAll gets through the five lines although a report leaves the worker in HALT. The 3, 2, 1
    // order makes a mix-up of the completion operations visible.
    ASSERT_TRUE(job.RunAll({"REPORT_ENTRY_COMPLETE, HOST, P7, A1-01-01-01", "REPORT_TANTOU, HOST",
                            "REPORT_PICKING_COMPLETE3, HOST", "REPORT_PICKING_COMPLETE2, HOST",
                            "REPORT_PICKING_COMPLETE, HOST"}));
    // P7 does not reach the host; it gets the worker's name and the location.
    EXPECT_EQ(job.pHost->m_Calls[0], "entered:ILM_1:A1-01-01-01");
    // The worker's employee code, job area, job type and job process, in this order.
    EXPECT_EQ(job.pHost->m_Calls[1], "tantou:ILM_1:E1A2T3P4");
    // Each picking-complete report has its own operation.
    EXPECT_EQ(job.pHost->m_Calls[2], "complete:ILM_1:3");
    EXPECT_EQ(job.pHost->m_Calls[3], "complete:ILM_1:2");
    EXPECT_EQ(job.pHost->m_Calls[4], "complete:ILM_1:1");
    EXPECT_EQ(job.worker.GetWorkState(), CGLInstructionListMan::ILM_STATE_HALT);

    // Records go over as the objects the variables hold (a pallet-products record as its texts
    // and its own product list), not as copies; the real-picking report passes none as none.
    auto* pLink = new CPalletProductsLinkInfo;
    pLink->m_strPalletName = "PAL1";
    pLink->m_strText2 = "T2";
    job.worker.GetVariables().SetList("@link", pLink);
    auto* pPicked = new CObList;
    job.worker.GetVariables().SetList("@picked", pPicked);
    const struct
    {
        const char* pszLine;
        const char* pszCall;
        // The address the host must have been given, null where no object is handed over. The
        // real-entry and link reports pass the list inside the record, the delivery report the
        // record itself.
        const void* pHanded;
    } reports[] = {
        {"REPORT_DELIVER_COMPLETE, HOST, @link", "delivered:ILM_1:", pLink},
        {"REPORT_REAL_ENTRY, HOST, A1-01-01-02, @link", "realentry:ILM_1:A1-01-01-02",
         &pLink->m_Products},
        {"REPORT_PALLET_PRODUCTS_LINK, HOST, @link", "link:ILM_1:PAL1/T2", &pLink->m_Products},
        {"REPORT_REAL_PICKING, HOST, @picked", "realpicking:ILM_1:", pPicked},
        {"REPORT_REAL_PICKING, HOST, @unset", "realpicking:ILM_1:", nullptr},
        {"REPORT_REENTRY_COMPLETE, HOST, P7, A1-02", "reentered:ILM_1:A1-02", nullptr},
        {"REPORT_JOB_END, HOST", "jobend:ILM_1:", nullptr},
    };
    for (const auto& c : reports)
    {
        // State and address are reset so that a HALT or a pointer left by the line before cannot
        // pass for this one's.
        job.worker.SetWorkState(0);
        job.pHost->m_pHanded = nullptr;
        ASSERT_TRUE(job.RunAll({c.pszLine})) << c.pszLine;
        EXPECT_EQ(job.pHost->m_Calls.back(), c.pszCall) << c.pszLine;
        EXPECT_EQ(job.pHost->m_pHanded, c.pHanded) << c.pszLine;
        EXPECT_EQ(job.worker.GetWorkState(), CGLInstructionListMan::ILM_STATE_HALT) << c.pszLine;
    }
    job.worker.SetWorkState(0);
    EXPECT_FALSE(job.RunAll({"REPORT_REAL_ENTRY, HOST, A1, @picked"})) << "not a pallet record";
    EXPECT_FALSE(job.RunAll({"REPORT_JOB_END, "})) << "no device named";
    EXPECT_EQ(job.worker.GetWorkState(), 0);
    // Unlike the real-picking report, which passed null for @unset, this one fails when the
    // variable holds nothing.
    EXPECT_FALSE(job.RunAll({"REPORT_DELIVER_COMPLETE, HOST, @nothing"})) << "no record held";
    // The link report gives the record's texts: an order line held instead has none, and the
    // worker is not left waiting for a report that was never made.
    job.worker.SetWorkState(0);
    job.worker.GetVariables().SetList("@line", new COrderData);
    // Counted before the line runs: an unchanged count proves that the host was not called.
    const std::size_t nCalls = job.pHost->m_Calls.size();
    EXPECT_FALSE(job.RunAll({"REPORT_PALLET_PRODUCTS_LINK, HOST, @line"}));
    EXPECT_EQ(job.pHost->m_Calls.size(), nCalls);
    EXPECT_EQ(job.worker.GetWorkState(), 0);

    // An element that answers no query or report: the worker waits all the same, with a query's
    // outputs noted.
    auto* pConveyor = new CGLConveyer;
    pConveyor->m_strName = "CONV1";
    job.doc.AddElement(pConveyor, true);
    job.worker.SetWorkState(0);
    ASSERT_TRUE(job.RunAll({"REPORT_JOB_END, CONV1"}));
    EXPECT_EQ(job.worker.GetWorkState(), CGLInstructionListMan::ILM_STATE_HALT);
    job.worker.SetWorkState(0);
    job.worker.GetAnswerNames().clear();
    ASSERT_TRUE(job.RunAll({"QUERY_ENTRY_LOCATION, CONV1, P7, @n, @d, @l"}));
    EXPECT_EQ(job.Noted(), "@n;@d;@l;");
    EXPECT_EQ(job.worker.GetWorkState(), CGLInstructionListMan::ILM_STATE_HALT);
    job.worker.SetWorkState(0);
    ASSERT_TRUE(job.RunAll({"REPORT_NO_JOB, CONV1"}));
    EXPECT_EQ(job.worker.GetWorkState(), 0) << "no job manager: nothing happens";

    // An element that does not exist is no obstacle here: the line succeeds and leaves a message.
    // The emptiness check comes first because back() needs at least one entry.
    ASSERT_TRUE(job.RunAll({"REPORT_PALLETIZE_END, NOBODY"}));
    ASSERT_FALSE(job.messages.GetMessages().empty());
    EXPECT_EQ(job.messages.GetMessages().back().m_strText, "Obsolute Command");
}

// An answer ends the wait: the line after the query runs on the very next sub-step.
TEST(CommManagerCommands, TheLineAfterAnAnsweredQueryRunsOnTheNextSubStep)
{
    SCommJob job;
    CGLInstructionListMan& w = job.worker;
    w.SetForm(0);
    w.ResetForRun();
    // WAIT follows because its state differs from HALT and IDLE, so the state alone shows that the
    // line ran.
    job.Queue({"QUERY_ENTRY_LOCATION, HOST, P7, @n, @d, @l", "WAIT, 5"});
    // The first sub-step takes the query and stops there; the second must not reach the WAIT line.
    w.TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(w.GetWorkState(), CGLInstructionListMan::ILM_STATE_HALT);
    w.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(w.GetWorkState(), CGLInstructionListMan::ILM_STATE_HALT) << "still waiting";
    ASSERT_TRUE(w.ReceiveEntryLocation(job.pHost, "01020304"));
    // The answer itself ends the wait and fills @d at once; no sub-step is needed in between.
    EXPECT_EQ(w.GetWorkState(), CGLInstructionListMan::ILM_STATE_IDLE);
    EXPECT_EQ(w.GetVariables().GetString("@d"), "STOCK01");
    w.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(w.GetWorkState(), CGLInstructionListMan::ILM_STATE_WAIT);
}

// A job manager that counts the worker among its own gives it back as one without a job: the
// worker gets the manager's lines for that and goes on; a manager it does not belong to, and
// any other element, change nothing.
TEST(CommManagerCommands, NoJobReportReleasesTheWorkerAtItsJobManager)
{
    SCommJob job;
    // Builds a named manager, places it in the document and puts a line into command list 3, the
    // list a released worker is given. Both managers get it, so JM2 giving nothing comes from the
    // missing link, not from an empty list.
    const auto addManager = [&](const char* pszName)
    {
        auto* p = new CGLJobManager;
        p->m_strName = pszName;
        p->SetDocument(&job.doc);
        job.doc.AddElement(p, true);
        p->InitializeElement();
        p->GetCommandList(3)->push_back("RETURN_HOME_POS");
        return p;
    };
    CGLJobManager* pOwn = addManager("JM1");
    addManager("JM2");
    // This pair is what makes the worker one of JM1's own; JM2 has no such link.
    AddNamedConnectionPair("WorkerLink", pOwn, &job.worker);

    // The manager adds no line, so just the A queued after the report comes back.
    EXPECT_EQ(job.Run({"REPORT_NO_JOB, JM2", "A"}), Texts{"A"}) << "not its worker";
    EXPECT_EQ(job.Run({"REPORT_NO_JOB, JM1"}), Texts{"RETURN_HOME_POS"});
    EXPECT_EQ(job.worker.GetWorkState(), 0) << "the report makes no one wait";
}
