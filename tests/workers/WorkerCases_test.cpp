/*
 * Checks how a worker packs picked pieces into cases, works out how many cases and carriers are
 * still needed, and generates them. Each test builds a small document with one worker in it and
 * hangs cases, cartons and pallets on that worker. Some tests queue instruction lines and step the
 * worker, then read the result from its variables; others set the worker's state directly and call
 * a single method. A line that fails throws SIM_ERR, which the scene turns into a false result.
 * The last test compares the worker's handler tables with keyword lists.
 */
#include "control/jobs/GLJobManager.h"
#include "data/PickingRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/OriconSource.h"
#include "devices/loads/Pallet.h"
#include "document/QoremuDoc.h"
#include "instructions/CommandSignatures.h"
#include "kernel/Message.h"
#include "kernel/SimError.h"
#include "platform/Messages.h"
#include "platform/ObList.h"
#include "tests/workers/WorkerTestKit.h"
#include "workers/CasePacking.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using W = CGLInstructionListMan;
using Texts = std::vector<std::string>;

// A worker of form 0 in a small document, with its manager "JM".
struct SCases
{
    // Only the manager's name is set here. A test that needs the manager itself has to add a job
    // manager called "JM".
    SCases()
    {
        doc.SetBatchRun(1);
        pWorker = AddPlainWorker(doc);
        pWorker->SetManagerName("JM");
    }
    // The element learns its document before it is added to it. The typed pointer comes back so
    // that calls can be chained.
    template <class T> T* Add(T* p)
    {
        p->SetDocument(&doc);
        doc.AddElement(p, true);
        return p;
    }
    // A folding container the worker carries, of that maximum count, with n pieces of P.
    CGLOricon* CarriedCase(const char* pszCode, int nMax, int nPieces)
    {
        // Cases and cartons draw from the same counter, so no two of them in a scene get the same
        // number.
        auto* p = Add(new CGLOricon(0, 0, 0, pszCode, ++nNumber, &doc, nullptr));
        p->SetBarCode(pszCode);
        p->SetMaxCount(nMax);
        if (nPieces > 0)
            p->AddBox(Carton(nPieces));
        // Carrying has two sides, the worker's load list and the parent pointer of the case. Both
        // must be set, as nothing here derives one from the other.
        pWorker->GetWorkList().push_back(p);
        p->SetParentDevice(pWorker);
        return p;
    }
    CGLBoxOfCarton* Carton(int nPieces)
    {
        // Taken once, so that the name and the number of the carton agree: "C3" has number 3.
        const int nId = ++nNumber;
        auto* p = Add(new CGLBoxOfCarton(0, 0, 0, "C" + std::to_string(nId), "P", nId, 0.3f, 0.2f,
                                         0.3f, 1, 0, 0, nullptr));
        p->SetProductCode("P");
        p->SetQuantity(nPieces);
        return p;
    }
    void Queue(const Texts& lines) { QueueLines(*pWorker, lines); }
    // Runs single-phase lines; false when one ended in the 615 report.
    bool Run(const Texts& lines)
    {
        Queue(lines);
        try
        {
            // Five steps of 0.1 s leave time for short lines to start and finish. A true result
            // only says that no step threw, so callers also check what the line was to produce.
            for (int i = 0; i < 5; ++i)
                pWorker->TransferStep(0.1f, 0, nullptr);
        }
        catch (const SIM_ERR&)
        {
            return false;
        }
        return true;
    }
    // Declared before the document, so it is built first and destroyed last. It is therefore also
    // in place while the document is created and torn down.
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    W* pWorker = nullptr;
    int nNumber = 0;
};

// The pieces of a carton or of a case.
int Pieces(CGLElement* p)
{
    // A carton knows its quantity itself, while a case reports the count of what it holds.
    if (auto* c = dynamic_cast<CGLBoxOfCarton*>(p))
        return c->GetQuantity();
    return p->GetWorkCount();
}

// What a container holds: barcode -> pieces, over its loads.
std::map<std::string, int> Contents(CGLElement* pContainer)
{
    // Loads can lie in either of the two lists. Those with the same barcode are added together, so
    // the map shows totals and not the number of loads.
    std::map<std::string, int> m;
    for (CElementList* pList : {&pContainer->GetWorkList(), &pContainer->GetWorkList2()})
        for (CGLElement* p : *pList)
            m[p->GetBarCode()] += Pieces(p);
    return m;
}
} // namespace

TEST(CasePacking, LinesAreSplitIntoNamedCasesAndLoosePieces)
{
    struct SCase
    {
        // With 10 requested in 3 cases, each case gets 10 / 3 = 3 pieces and the remaining one
        // goes loose as "KB1". A single loose piece without cases keeps the plain name "K"; from
        // two on they are numbered. In the row with base 4, 4 of the 6 picked pieces go into the
        // case and 2 stay loose.
        int nRequested, nCases, nPicked, nBase;
        std::map<std::string, int> expected;
    };
    const SCase cases[] = {
        {12, 3, 12, 0, {{"KS1", 4}, {"KS2", 4}, {"KS3", 4}}},
        {10, 3, 10, 0, {{"KS1", 3}, {"KS2", 3}, {"KS3", 3}, {"KB1", 1}}},
        {1, 0, 1, 0, {{"K", 1}}},
        {2, 0, 2, 0, {{"KB1", 1}, {"KB2", 1}}},
        // Base 4: k = 6, p = 5, the first case is S2 and continues with 5 - 1 pieces.
        {10, 2, 6, 4, {{"KS2", 4}, {"KB1", 1}, {"KB2", 1}}},
        // Fewer requested than cases: no whole case, every piece goes loose.
        {2, 3, 2, 0, {{"KB1", 1}, {"KB2", 1}}},
    };
    for (const SCase& c : cases)
    {
        // A new scene for each row, since the pallet would otherwise still hold the cases of the
        // row before.
        SCases e;
        auto* pPallet = e.Add(new CGLPallet);
        e.pWorker->TakeInHand(pPallet);
        CObList results;
        auto* r = new CPickingResultInfo;
        r->m_strText1 = "P";
        r->m_nValue1 = c.nRequested;
        r->m_nValue2 = c.nPicked;
        r->m_nValue4 = c.nCases;
        r->m_strText3 = "K";
        results.AddTail(r);
        SCasePacking packing;
        packing.nReceiverLevel = 1;
        packing.nBase = c.nBase;
        ASSERT_TRUE(PackPickedCartons(*e.pWorker, packing, {e.Carton(c.nPicked)}, results));
        EXPECT_EQ(Contents(pPallet), c.expected)
            << c.nRequested << "/" << c.nCases << "/" << c.nPicked << " base " << c.nBase;
        // The result records were created by this test and are still its own after packing, so it
        // frees them here.
        DeleteObListObjects(results);
    }
}

TEST(CasePacking, AMissingReferenceDeviceStopsWithMessage451)
{
    SCases e;
    auto* pPallet = e.Add(new CGLPallet);
    e.pWorker->TakeInHand(pPallet);
    CObList results;
    auto* r = new CPickingResultInfo;
    // Four pieces for one case of four: a whole case is due, so the reference device is really
    // needed.
    r->m_nValue1 = r->m_nValue2 = 4;
    r->m_nValue4 = 1;
    r->m_strText3 = "K";
    results.AddTail(r);
    SCasePacking packing;
    packing.nReceiverLevel = 1;
    packing.bCasesFromRefDevice = true;
    // No element of this name is in the document, so the lookup has to fail.
    packing.strCaseRefDevice = "NONE";
    CGLBoxOfCarton* pCarton = e.Carton(4);
    EXPECT_FALSE(PackPickedCartons(*e.pWorker, packing, {pCarton}, results));
    EXPECT_TRUE(e.messages.Contains(LoadResourceString(451)));
    // The failure must come before anything is moved or split. The empty pallet and the full
    // carton show that no half-done packing is left behind.
    EXPECT_TRUE(pPallet->GetWorkList().empty());
    EXPECT_EQ(pCarton->GetQuantity(), 4) << "the carton stays as it was";
    DeleteObListObjects(results);
}

TEST(WorkerCaseCommands, RequiredCaseCountCountsFreeRoomOfTheCarriedCases)
{
    struct SCase
    {
        // Case A holds 4 pieces and so has 10 - 4 = 6 free; case B is full with 10 of 10. The 19
        // pieces left of 25 are rounded up to 2 new cases. The condition result is true exactly
        // when at least one case is asked for.
        int nFirstMax, nPerCase, nExpected;
        bool bCondition;
    };
    const SCase cases[] = {
        {10, 10, 2, true}, // 25 - 6 - 0 = 19 -> 2 cases of 10
        {0, 10, 0, false}, // a case without maximum takes everything
        {10, 0, 1, true},  // no pieces per case: one case is asked for
    };
    for (const SCase& c : cases)
    {
        SCases e;
        e.CarriedCase("A", c.nFirstMax, 4);
        e.CarriedCase("B", 10, 10);
        ASSERT_TRUE(e.Run({"GET_REQUIRED_CASE_COUNT, , , 1, , COUNT, 25, " +
                           std::to_string(c.nPerCase) + ", 0, @n"}));
        EXPECT_EQ(e.pWorker->GetVariables().GetInt("@n"), c.nExpected) << c.nFirstMax;
        EXPECT_EQ(e.pWorker->GetConditionResult(), c.bCondition);
    }
    // Any outcome but the report would be wrong here: "WEIGHT" is neither of the two ways of
    // counting used in these tests, and must not quietly yield 0.
    SCases e;
    EXPECT_FALSE(e.Run({"GET_REQUIRED_CASE_COUNT, , , 1, , WEIGHT, 25, 10, 0, @n"}));
    SCases f;
    EXPECT_FALSE(f.Run({"GET_REQUIRED_CASE_COUNT, , , 1, , COUNT, 25, 10, 0, n"}))
        << "a literal names no variable";
}

// A job manager's line may name the carrier whose cases count: the cases in the worker's other
// carriers have no room for this line's pieces.
TEST(WorkerCaseCommands, RequiredCaseCountCountsOnlyTheCasesOfTheNamedCarrier)
{
    for (auto [pszCarrier, nExpected] : {std::pair{"T1", 1}, {"", 0}})
    {
        SCases e;
        for (const char* pszCode : {"T1", "T2"})
        {
            CGLOricon* pCase = e.CarriedCase("K", 10, 4);
            // CarriedCase hangs the case directly on the worker. It is taken off again and put
            // under a carrier, which places it on level 2, the level the line asks for.
            e.pWorker->GetWorkList().pop_back();
            auto* pCarrier = e.Add(new CGLPallet);
            pCarrier->SetBarCode(pszCode);
            pCarrier->GetWorkList().push_back(pCase);
            pCase->SetParentDevice(pCarrier);
            e.pWorker->GetWorkList().push_back(pCarrier);
            pCarrier->SetParentDevice(e.pWorker);
        }
        // Built by parameter name instead of from a text line. The worker takes over ownership of
        // the message.
        auto pLine = std::make_unique<CMessage>();
        pLine->SetCommand("GET_REQUIRED_CASE_COUNT");
        pLine->SetIntParam("ChildLevel", 2);
        pLine->SetStringParam("HansoukiguBarcode", pszCarrier);
        pLine->SetStringParam("CountOrVolumeType", "COUNT");
        pLine->SetIntParam("InputCount", 12);
        pLine->SetFloatParam("CaseMaxCountOrMaxVolume", 10.0f);
        pLine->SetStringParam("RequiredCaseCount", "@n");
        e.pWorker->ReceiveTransportInstruction(std::move(pLine));
        // No lines are queued, so this only steps the worker until it has carried out the
        // instruction it received above.
        ASSERT_TRUE(e.Run({}));
        // 12 pieces - 6 free in the named carrier's case leave 6: one case; both cases: none.
        EXPECT_EQ(e.pWorker->GetVariables().GetInt("@n"), nExpected) << pszCarrier;
    }
}

// By volume: each free case holds trunc((its volume x VolumeRatio - used volume) / piece volume)
// more pieces, and a new case trunc(VolumeRatio x CaseMaxCountOrMaxVolume / piece volume). Two
// empty cases of a volume of 0.25 m3 at a ratio of 0.5 take 4 pieces of 0.03125 m3 each: 25 - 8 =
// 17 pieces need 5 new cases of 4 (0.5 x 0.25 / 0.03125); 8 pieces need none.
TEST(WorkerCaseCommands, RequiredCaseCountByVolumeCountsTheFreeVolumeOfTheCases)
{
    for (auto [nInput, nExpected] : {std::pair{25, 5}, {8, 0}})
    {
        SCases e;
        // The maximum count is 0, which means unlimited when counting pieces. By volume these
        // cases are limited all the same, otherwise 25 pieces would need no new case.
        for (const char* pszCode : {"A", "B"})
            e.CarriedCase(pszCode, 0, 0)->SetCarrierPoint(0.25); // its volume
        auto pLine = std::make_unique<CMessage>();
        pLine->SetCommand("GET_REQUIRED_CASE_COUNT");
        pLine->SetIntParam("ChildLevel", 1);
        pLine->SetStringParam("CountOrVolumeType", "VOLUME");
        pLine->SetIntParam("InputCount", nInput);
        // All the sizes are sums of powers of two and so exact in binary. The quotient is exactly
        // 4, and truncating cannot turn it into 3.
        pLine->SetFloatParam("CaseMaxCountOrMaxVolume", 0.25f);
        pLine->SetFloatParam("VolumeRatio", 0.5f);
        pLine->SetFloatParam("BaraLength", 0.5f);
        pLine->SetFloatParam("BaraWidth", 0.25f);
        pLine->SetFloatParam("BaraHeight", 0.25f);
        pLine->SetStringParam("RequiredCaseCount", "@n");
        e.pWorker->ReceiveTransportInstruction(std::move(pLine));
        ASSERT_TRUE(e.Run({}));
        EXPECT_EQ(e.pWorker->GetVariables().GetInt("@n"), nExpected) << nInput;
        EXPECT_EQ(e.pWorker->GetConditionResult(), nExpected >= 1) << nInput;
    }
}

TEST(WorkerCaseCommands, VirtualPickupUsesUpTheReturnRecordsInOrder)
{
    SCases e;
    auto* pList = new CObList;
    for (auto [pszProduct, n] : {std::pair{"Q", 9}, {"P", 5}, {"P", 4}})
    {
        auto* r = new CPickingReturnInfo;
        r->m_strText1 = pszProduct;
        r->m_nValue2 = n;
        pList->AddTail(r);
    }
    // The worker's table now holds this very list. The pointer stays usable, and the checks below
    // read the changed records through it.
    e.pWorker->SetListVariable("@ret", pList);
    // Of the 7 pieces the first record of P gives all its 5 and the second gives 2 of 4, which
    // leaves 2 there and nothing in "@remain". The record of Q comes first in the list but is
    // passed over because its product differs.
    ASSERT_TRUE(e.Run({"VIRTUAL_PICKUP_BY_SYOUHIN_CODE, @ret, P, 7, @remain"}));
    EXPECT_EQ(static_cast<CPickingReturnInfo*>(pList->GetAt(0))->m_nValue2, 9);
    EXPECT_EQ(static_cast<CPickingReturnInfo*>(pList->GetAt(1))->m_nValue2, 0);
    EXPECT_EQ(static_cast<CPickingReturnInfo*>(pList->GetAt(2))->m_nValue2, 2);
    EXPECT_EQ(e.pWorker->GetVariables().GetInt("@remain"), 0);
    // "@none" was never set as a list, so the line ends in the report.
    SCases f;
    EXPECT_FALSE(f.Run({"VIRTUAL_PICKUP_BY_SYOUHIN_CODE, @none, P, 7, @remain"}));
}

TEST(WorkerCaseCommands, EmptyCaseListNamesTheCasesThatAreNotReserved)
{
    SCases e;
    e.CarriedCase("A", 10, 0);
    // Holds 3 pieces and is listed all the same, so a case does not have to be without pieces to
    // count here.
    e.CarriedCase("B", 10, 3);
    ASSERT_TRUE(e.Run({"FIND_EMPTY_CASE_LIST, , , 1, , @names"}));
    auto* pList = dynamic_cast<CStringList*>(e.pWorker->GetVariables().GetList("@names"));
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->m_aTexts, (Texts{"A", "B"}));
}

TEST(WorkerCases, CasesNeededCountsFreeRoomAndStopsAtAnUnlimitedCase)
{
    // The result says whether cases must be generated. With a maximum of 0 the carried case takes
    // all the pieces, so the method returns false.
    for (int nMax : {10, 0})
    {
        SCases e;
        W& w = *e.pWorker;
        e.CarriedCase("K", nMax, 4);
        // No line runs in this test, so the values that the count reads are set by hand.
        w.SetStatusText(W::TEXT_KEYWORD, "PICKUP_BY_SYOUHIN_CODE3");
        w.SetToChildLevel(1);
        w.SetRequestCount(25);
        w.SetCaseMaxCount(10);
        EXPECT_EQ(w.CountCasesNeeded(), nMax != 0);
        if (nMax != 0)
        {
            EXPECT_EQ(w.GetCasesToGenerate(), 2) << "25 - 6 = 19 pieces in cases of 10";
        }
    }
}

TEST(WorkerCases, CarriersNeededTakeAMaximumOfZeroAsOneCarrier)
{
    SCases e;
    W& w = *e.pWorker;
    auto* pStation = e.Add(new CGLPallet);
    w.SetTargetDevice(pStation);
    w.SetStatusText(W::TEXT_KEYWORD, "DELIVER_BY_SYOUHIN_CODE");
    w.SetToChildLevel(2);
    w.SetCasesToGenerate(5);
    for (int nMax : {2, 0})
    {
        // Five cases at 2 per carrier give 2.5, rounded up to 3. A maximum of 0 must not be used
        // as a divisor; it gives one carrier for all. The same worker is used twice, so the second
        // result also shows that the first is overwritten.
        w.SetCarrierMaxCount(nMax);
        ASSERT_TRUE(w.CountCarriersNeeded());
        EXPECT_EQ(w.GetCarriersToGenerate(), nMax == 2 ? 3 : 1);
    }
}

TEST(WorkerCases, TimedGenerationWaitsWholeSubStepsAndReturnsTheRest)
{
    struct SCase
    {
        float fDt;
        std::vector<bool> done;
        float fLeft;
    };
    for (const SCase& c :
         {SCase{1.0f, {false, false, true}, 0.0f}, SCase{2.0f, {false, true}, 1.0f}})
    {
        SCases e;
        W& w = *e.pWorker;
        auto* pSource = new CGLOriconSource;
        // The worker finds the source by this name, which has to match the reference device set
        // below.
        pSource->m_strName = "REF";
        e.Add(pSource);
        w.SetStatusText(W::TEXT_CASE_REF_DEVICE, "REF");
        w.SetStatusText(W::TEXT_KEYWORD, "PICKUP_BY_SYOUHIN_CODE3");
        w.SetStatusText(W::TEXT_CASE_BARCODE, "NEW");
        w.SetToChildLevel(0);
        w.SetCasesToGenerate(1);
        w.SetCaseGenerationTime(3.0f);
        w.SetGenerationElapsed(0.0f);
        float fTime = 0.0f;
        for (std::size_t i = 0; i < c.done.size(); ++i)
        {
            // The time goes in and out by reference. At 2 s per step the elapsed time is 2 and
            // then 4 s against the 3 s needed, so the second call finishes the case and hands back
            // 1 s. Refilling it before each call keeps a changed value from reaching the next
            // step.
            fTime = c.fDt;
            EXPECT_EQ(w.StepCaseGeneration(fTime), c.done[i]) << c.fDt << " step " << i;
        }
        EXPECT_FLOAT_EQ(fTime, c.fLeft);
        // The counter drops only when the case really exists, which then lies in the worker's own
        // load list under the given barcode.
        EXPECT_EQ(w.GetCasesToGenerate(), 0);
        ASSERT_EQ(w.GetWorkList().size(), 1u);
        EXPECT_EQ(w.GetWorkList()[0]->GetBarCode(), "NEW");
    }
}

TEST(WorkerCases, PiecesFillTheRoomOfEachCaseAndTheLastPortionIsThePickedLoad)
{
    SCases e;
    W& w = *e.pWorker;
    CGLOricon* pFirst = e.CarriedCase("A", 5, 0);
    CGLOricon* pSecond = e.CarriedCase("B", 10, 0);
    w.SetStatusText(W::TEXT_KEYWORD, "PICKUP_BY_SYOUHIN_CODE3");
    w.SetStatusText(W::TEXT_PRODUCT_CODE, "P");
    w.SetToChildLevel(1);
    CGLBoxOfCarton* pPicked = e.Carton(12);
    // Case A has room for 5, so 5 of the 12 pieces are split off for it. The remaining 7 fit into
    // the 10 of case B. The order of the carried cases decides which is filled first.
    w.PutPiecesIntoCases(pPicked);
    EXPECT_EQ(Pieces(pFirst), 5);
    EXPECT_EQ(Pieces(pSecond), 7);
    EXPECT_EQ(pPicked->GetParentDevice(), pSecond) << "P itself takes the last 7";
}

TEST(WorkerCases, MissingPiecesWithoutPiecesPerCaseGoIntoOneCase)
{
    for (int nMax : {4, 0})
    {
        SCases e;
        W& w = *e.pWorker;
        auto* pSource = new CGLOriconSource;
        pSource->m_strName = "REF";
        e.Add(pSource);
        w.SetStatusText(W::TEXT_CASE_REF_DEVICE, "REF");
        w.SetStatusText(W::TEXT_PRODUCT_CODE, "P");
        // Ten pieces at 4 per case need 3 cases. A value of 0 sets no limit and gives one case
        // with all 10.
        w.SetCaseMaxCount(nMax);
        w.SetCasesToGenerate(7); // left by an earlier line
        CElementList made;
        w.GenerateMissingPieces(made, 10);
        ASSERT_EQ(made.size(), nMax == 4 ? 3u : 1u);
        EXPECT_EQ(w.GetCasesToGenerate(), nMax == 4 ? 3 : 1) << "the worker counts the new cases";
        int nPieces = 0;
        for (CGLElement* p : made)
            nPieces += Pieces(p);
        // Only the total is checked, so the test does not fix how the pieces are spread over the
        // cases.
        EXPECT_EQ(nPieces, 10);
    }
}

TEST(WorkerCases, ACarrierFormMakesTheJobManagerCreateCarriers)
{
    SCases e;
    W& w = *e.pWorker;
    auto* pManager = new CGLJobManager;
    // Must be the manager name that the scene gave to the worker, or the worker would not find
    // this manager.
    pManager->m_strName = "JM";
    e.Add(pManager);
    pManager->SetCartForm(9);
    auto* pSource = new CGLOriconSource;
    pSource->m_strName = "REF";
    e.Add(pSource);
    w.SetStatusText(W::TEXT_CASE_REF_DEVICE, "REF");
    w.SetStatusText(W::TEXT_PICKING_TYPE, "PICKUP_HANSOU_KIGU(2)");
    w.SetToChildLevel(1);
    // Set to 0 to show that the number of carriers does not come from this counter. The two
    // expected below match the 2 in brackets in the picking type.
    w.SetCasesToGenerate(0);
    w.GenerateCasesForPickup();
    EXPECT_EQ(w.GetWorkList().size(), 2u);
}

TEST(WorkerTables, EveryKeywordOfBothTablesHasItsHandler)
{
    const Texts tableA = {
#include "WorkerTableAKeywords.inc"
    };
    const Texts tableB = {
#include "WorkerTableBKeywords.inc"
    };
    // The sizes are fixed on purpose: a keyword dropped from a list would otherwise go unnoticed,
    // as the loops check only what is listed. Whoever adds or removes a keyword has to change the
    // number as well.
    ASSERT_EQ(tableA.size(), 208u);
    ASSERT_EQ(tableB.size(), 148u);
    for (const std::string& k : tableA)
        EXPECT_NE(W::FindStartHandler(k), nullptr) << "table A: " << k;
    for (const std::string& k : tableB)
        EXPECT_NE(W::FindArrivalHandler(k), nullptr) << "table B: " << k;
    // No first phase beyond these and the time-logged pallet pick: a keyword of the general
    // table (REQUEST_NEXT_JOB) never reaches the worker's.
    EXPECT_NE(W::FindStartHandler("PICKUP_THE_PRODUCTS_FROM_PALLET_WITH_TIME_LOG"), nullptr);
    // The loops above find missing handlers; this count finds surplus ones. The one extra is the
    // time-logged pallet pick, which is not in the list.
    EXPECT_EQ(W::GetStartHandlerCount(), tableA.size() + 1);
    EXPECT_EQ(W::FindStartHandler("REQUEST_NEXT_JOB"), nullptr);
}
