#include "control/GLIOSection2.h"
#include "control/jobs/GLJobManager.h"
#include "control/jobs/GLTaskMaster.h"
#include "control/service/GLBarcodeInfoConverter.h"
#include "control/sorter/GLQUVSorterController.h"
#include "data/DataRecords.h"
#include "data/KariokiRecords.h"
#include "data/PickingRecords.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLLRMergeConveyer.h"
#include "devices/conveyors/GLLRMergeConveyer2.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "devices/conveyors/GLOutputSection.h"
#include "devices/cranes/GLLifter.h"
#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/DePalletizingStation.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/loads/PartSink.h"
#include "devices/storage/GLKarioki.h"
#include "devices/storage/GLQUVTerminal.h"
#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "devices/vehicles/GLLinearTrack.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "instructions/CommandSignatures.h"
#include "kernel/Message.h"
#include "kernel/SimError.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/ObList.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "tests/support/OpenedModel.h"
#include "tests/workers/WorkerTestKit.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
using W = CGLInstructionListMan;
using Texts = std::vector<std::string>;

// A receiving device that keeps what it gets (in order) and has room for a set number of loads
// per sub-step; it can be told to refuse.
class CSinkDevice : public CGLConveyer
{
public:
    CSinkDevice(const std::string& strName, CQoremuDoc* pDoc, float x)
        : CGLConveyer(x, 0.0f, 0.0f, strName, 80, pDoc)
    {
    }
    float GetFreeRoom(CGLElement*, CGLElement*) override
    {
        return m_nTakenThisStep < m_nPerStep ? 100.0f : 0.0f;
    }
    int AddBox(CGLElement* pLoad) override
    {
        if (m_bRefuse || m_nTakenThisStep >= m_nPerStep)
            return 0;
        ++m_nTakenThisStep;
        pLoad->SetParentDevice(this);
        GetWorkList().push_back(pLoad);
        m_Received.push_back(pLoad->GetBarCode());
        return 1;
    }
    int AddBoxAt(CGLElement* pLoad, const std::string&) override { return AddBox(pLoad); }
    std::string GetWorkArea() override { return m_strArea; }
    int m_nPerStep = 1000;
    int m_nTakenThisStep = 0;
    bool m_bRefuse = false;
    std::string m_strArea;
    Texts m_Received;
};

// A document that keeps the lines of the planning and work logs (kinds 25 and 46) that its
// workers write, and the event-log records (trace kind 4) with their severity.
class CWorkLogDoc : public CQoremuDoc
{
public:
    using CQoremuDoc::TraceEvent;
    bool IsTraceListening() const override { return true; }
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        if (nKind == 4)
            m_EventLog.emplace_back(nSeverity, strText);
        CQoremuDoc::TraceEvent(strText, nSeverity, nKind, pElement);
    }
    void WriteWorkLog(int nKind, const CGLElement* /*pElement*/,
                      const std::string& strLine) override
    {
        m_WorkLog.emplace_back(nKind, strLine);
    }
    std::vector<std::pair<int, std::string>> m_WorkLog;
    std::vector<std::pair<int, std::string>> m_EventLog; // severity, record
};

// A worker of form 0 (no handling time) at the origin, with a small document around it.
struct SHandling
{
    SHandling()
    {
        doc.SetBatchRun(1);
        pWorker = AddPlainWorker(doc);
        pWorker->SetManagerName("JM");
    }
    void Queue(const Texts& lines) { QueueLines(*pWorker, lines); }
    int Step(float fDt = 0.1f)
    {
        for (CSinkDevice* p : sinks)
            p->m_nTakenThisStep = 0;
        return pWorker->TransferStep(fDt, 0, nullptr);
    }
    // Steps until the condition holds; false after nMax sub-steps.
    bool RunUntil(const std::function<bool()>& done, int nMax = 300)
    {
        for (int i = 0; i < nMax; ++i)
        {
            if (done())
                return true;
            Step();
        }
        return done();
    }
    bool RunToIdle()
    {
        return RunUntil([this] { return Idle(); });
    }
    bool Idle() const
    {
        return pWorker->GetState() == W::ILM_STATE_IDLE && pWorker->GetPendingLines().empty();
    }
    template <class T> T* Add(T* p)
    {
        p->SetDocument(&doc);
        doc.AddElement(p, true);
        return p;
    }
    CGLConveyer* Conveyor(const char* pszName, float x)
    {
        return Add(new CGLConveyer(x, 0.0f, 1.0f, pszName, ++nNumber, &doc));
    }
    CSinkDevice* Sink(const char* pszName, float x)
    {
        sinks.push_back(Add(new CSinkDevice(pszName, &doc, x)));
        return sinks.back();
    }
    CGLBox* Box(const char* pszName, const char* pszCode, float fLength = 0.3f)
    {
        return Add(new CGLBox(0, 0, 0, pszName, pszCode, ++nNumber, fLength, 0.2f, 0.3f, 1, 0, 0,
                              nullptr));
    }
    CGLBoxOfCarton* Carton(const char* pszName, const char* pszCode, int nPieces)
    {
        auto* p = Add(new CGLBoxOfCarton(0, 0, 0, pszName, pszCode, ++nNumber, 0.3f, 0.2f, 0.3f, 1,
                                         0, 0, nullptr));
        p->SetProductCode("P");
        p->SetQuantity(nPieces);
        return p;
    }
    static void Put(CGLElement* pOn, CGLElement* pLoad)
    {
        pOn->GetWorkList().push_back(pLoad);
        pLoad->SetParentDevice(pOn);
    }
    // The worker stands at the device with the command's arrival phase due.
    void Arrive(const char* pszKeyword, CGLElement* pDevice)
    {
        W& w = *pWorker;
        w.SetStatusText(W::TEXT_KEYWORD, pszKeyword);
        w.SetTargetDevice(pDevice);
        w.SetArrivalHandler(W::FindArrivalHandler(pszKeyword));
        w.SetState(W::ILM_STATE_ARRIVED);
    }
    CScopedMessageRecorder messages;
    CWorkLogDoc doc;
    W* pWorker = nullptr;
    std::vector<CSinkDevice*> sinks;
    int nNumber = 0;
};

// The model saved as the player's own file writes it and read back into again, in a batch run:
// the worker MAN of the reopened model, or null when the model did not read.
W* SaveAndReopen(SHandling& e, CQoremuDoc& again)
{
    CArchive out;
    out.SetFilePath(qpath::GetProgramFolder() + "/qoremu.emu");
    e.doc.WriteModel(out);
    CArchive in(out.GetBuffer());
    in.SetFilePath(qpath::GetProgramFolder() + "/qoremu.emu");
    again.SetBatchRun(1);
    if (!again.ReadModel(in))
        return nullptr;
    return dynamic_cast<W*>(again.FindElementByName("MAN"));
}

// Runs a line that must end in the 615 box; true when it did.
bool Fails(SHandling& e, const Texts& lines, int nMax = 300)
{
    e.Queue(lines);
    try
    {
        for (int i = 0; i < nMax; ++i)
            e.Step();
    }
    catch (const SIM_ERR&)
    {
        return true;
    }
    return false;
}
} // namespace

TEST(WorkerPickup, PickupWaitsForTheDeviceThenFinishesWhenTheLoadArrives)
{
    SHandling e;
    W& w = *e.pWorker;
    CGLConveyer* pA = e.Conveyor("A", 2.0f);
    CGLConveyer* pOther = e.Conveyor("OTHER", 5.0f);
    pA->SetNextDevice(pOther);
    e.Queue({"PICKUP, A"});
    ASSERT_TRUE(e.RunUntil([&] { return w.GetState() == W::ILM_STATE_ARRIVED; }));
    for (int i = 0; i < 5; ++i)
        e.Step();
    EXPECT_EQ(w.GetState(), W::ILM_STATE_ARRIVED) << "the device passes its loads elsewhere";
    EXPECT_EQ(pA->GetNextDevice(), pOther);
    pA->SetNextDevice(nullptr);
    e.Step();
    EXPECT_EQ(pA->GetNextDevice(), &w);
    EXPECT_EQ(w.GetState(), W::ILM_STATE_ARRIVED);
    CGLBox* pBox = e.Box("BOX", "B");
    ASSERT_GT(w.GetFreeRoom(pA, pBox), pBox->GetLength());
    ASSERT_EQ(w.AddBox(pBox), 1); // the device's hand-over
    EXPECT_TRUE(e.RunToIdle());
    ASSERT_EQ(w.GetWorkList().size(), 1u);
    EXPECT_EQ(w.GetWorkList()[0], pBox);
}

// PICKUP_FROM_PALLET waits where it is while another element follows the pallet; a model saved
// then waits on once reopened, stands behind the pallet as soon as it is free and ends the line
// once Count loads (2) have come over, as the unsaved one does.
TEST(WorkerPickup, APickFromAPalletSavedWhileWaitingToStandBehindItGoesOnOnceReopened)
{
    for (const bool bSaved : {false, true})
    {
        SCOPED_TRACE(bSaved ? "saved while waiting" : "unsaved");
        SHandling e;
        CGLConveyer* pBelt = e.Conveyor("BELT", 2.0f);
        pBelt->SetNextDevice(e.Conveyor("OTHER", 9.0f));
        e.pWorker->GiveLoad(e.Add(new CGLPallet(0.0f, 0.0f, 0.0f, "CASE", 70, &e.doc, nullptr)), 1);
        e.Queue({"PICKUP_FROM_PALLET, BELT, 2"});
        for (int i = 0; i < 5; ++i)
            e.Step();
        ASSERT_EQ(e.pWorker->GetState(), W::ILM_STATE_PREPARE);
        CQoremuDoc again;
        W* pWorker = bSaved ? SaveAndReopen(e, again) : e.pWorker;
        ASSERT_NE(pWorker, nullptr);
        CQoremuDoc& doc = bSaved ? again : e.doc;
        auto* pPallet = dynamic_cast<CGLConveyer*>(doc.FindElementByName("BELT"));
        ASSERT_NE(pPallet, nullptr);
        pWorker->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(pWorker->GetState(), W::ILM_STATE_PREPARE) << "the pallet is not free yet";
        pPallet->SetNextDevice(nullptr);
        pWorker->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(pPallet->GetNextDevice(), pWorker);
        EXPECT_EQ(pWorker->GetState(), W::ILM_STATE_WALK);
        for (const char* pszName : {"L1", "L2"})
        {
            auto* pLoad =
                new CGLBox(0, 0, 0, pszName, pszName, 0, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
            pLoad->SetDocument(&doc);
            doc.AddElement(pLoad, true);
            EXPECT_NE(pWorker->GetState(), W::ILM_STATE_LEAVE) << pszName;
            ASSERT_EQ(pWorker->AddBox(pLoad), 1) << pszName; // the pallet's hand-over
        }
        EXPECT_EQ(pWorker->GetState(), W::ILM_STATE_LEAVE) << "two loads came over";
        for (int i = 0; i < 300 && pWorker->GetState() != W::ILM_STATE_IDLE; ++i)
            pWorker->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(pWorker->GetState(), W::ILM_STATE_IDLE);
        CGLElement* pCase = pWorker->GetHeldLoad();
        ASSERT_NE(pCase, nullptr);
        Texts received;
        for (CGLElement* p : pCase->GetWorkList())
            received.push_back(p->GetName());
        EXPECT_EQ(received, (Texts{"L1", "L2"}));
    }
}

// Each pick from a pallet counts the loads that come over for its own line: a second line of
// Count 2 waits for two more loads, not for what the first one received; a plain pick-up after
// them ends with its one load.
TEST(WorkerPickup, EachPickFromAPalletWaitsForItsOwnCount)
{
    SHandling e;
    W& w = *e.pWorker;
    CGLConveyer* pBelt = e.Conveyor("BELT", 2.0f);
    w.GiveLoad(e.Add(new CGLPallet(0.0f, 0.0f, 0.0f, "CASE", 70, &e.doc, nullptr)), 1);
    e.Queue({"PICKUP_FROM_PALLET, BELT, 2", "PICKUP_FROM_PALLET, BELT, 2", "PICKUP, BELT"});
    int nLoad = 0;
    for (int nLine = 1; nLine <= 2; ++nLine)
    {
        SCOPED_TRACE(nLine);
        ASSERT_TRUE(e.RunUntil(
            [&] { return pBelt->GetNextDevice() == &w && w.GetState() == W::ILM_STATE_WALK; }));
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_NE(w.GetState(), W::ILM_STATE_LEAVE) << "after " << i << " loads";
            ASSERT_EQ(w.AddBox(e.Box(("L" + std::to_string(++nLoad)).c_str(), "B")), 1);
        }
        EXPECT_EQ(w.GetState(), W::ILM_STATE_LEAVE) << "two loads came over";
    }
    ASSERT_TRUE(e.RunUntil(
        [&] { return w.GetState() == W::ILM_STATE_ARRIVED && pBelt->GetNextDevice() == &w; }));
    ASSERT_EQ(w.AddBox(e.Box("L5", "B")), 1);
    EXPECT_EQ(w.GetState(), W::ILM_STATE_LEAVE) << "the pick-up's one load came over";
    EXPECT_TRUE(e.RunToIdle());
    ASSERT_NE(w.GetHeldLoad(), nullptr);
    EXPECT_EQ(w.GetHeldLoad()->GetWorkList().size(), 5u);
}

TEST(WorkerPickup, ContentsAndLooseGoodsComeOutOfTheirContainer)
{
    struct SCase
    {
        const char* pszLine;
        const char* pszTaken; // name of the item the worker ends with, "" for an error
        bool bInHand;
    };
    const SCase cases[] = {
        {"PICKUP_CONTENTS_BY_BARCODE, A, B1", "I1", false},
        {"PICKUP_CONTENTS_BY_BARCODE2, A, C7, B1", "I2", false},
        {"LOAD_CONTENTS_BY_BARCODE, A, C7, B1", "I2", true},
        {"PICKUP_BARA_BY_BARCODE, A, B1", "I3", false},
        {"PICKUP_CONTENTS_BY_BARCODE2, A, C9, B1", "", false},
    };
    for (const SCase& c : cases)
    {
        SHandling e;
        W& w = *e.pWorker;
        CGLConveyer* pA = e.Conveyor("A", 2.0f);
        CGLBox* pContainer = e.Box("CONTAINER", "B1");
        SHandling::Put(pA, pContainer);
        for (auto [pszName, pszCode] : {std::pair{"I1", "C5"}, {"I2", "C7"}, {"I3", "C8"}})
            SHandling::Put(pContainer, e.Box(pszName, pszCode));
        if (*c.pszTaken == 0)
        {
            EXPECT_TRUE(Fails(e, {c.pszLine})) << c.pszLine;
            EXPECT_EQ(pContainer->GetWorkList().size(), 3u) << c.pszLine;
            continue;
        }
        e.Queue({c.pszLine});
        ASSERT_TRUE(e.RunToIdle()) << c.pszLine;
        CGLElement* pTaken =
            c.bInHand ? w.GetHeldLoad() : (w.GetWorkList().empty() ? nullptr : w.GetWorkList()[0]);
        ASSERT_NE(pTaken, nullptr) << c.pszLine;
        EXPECT_EQ(pTaken->GetName(), c.pszTaken) << c.pszLine;
        EXPECT_EQ(pContainer->GetWorkList().size(), 2u) << c.pszLine;
        EXPECT_EQ(c.bInHand, w.GetWorkList().empty()) << c.pszLine;
    }
}

// A line without a container barcode works on the first load of the device, whatever its own
// barcode.
TEST(WorkerPickup, AnEmptyContainerBarcodeNamesTheDevicesFirstLoad)
{
    for (auto [pszLine, pszTaken] : {std::pair{"PICKUP_CONTENTS_BY_BARCODE, A, ", "I1"},
                                     {"PICKUP_CONTENTS_BY_BARCODE2, A, C7, ", "I2"},
                                     {"PICKUP_BARA_BY_BARCODE, A, ", "I2"}})
    {
        SHandling e;
        W& w = *e.pWorker;
        CGLConveyer* pA = e.Conveyor("A", 2.0f);
        CGLBox* pContainer = e.Box("CONTAINER", "B1");
        SHandling::Put(pA, pContainer);
        for (auto [pszName, pszCode] : {std::pair{"I1", "C5"}, {"I2", "C7"}})
            SHandling::Put(pContainer, e.Box(pszName, pszCode));
        e.Queue({pszLine});
        ASSERT_TRUE(e.RunToIdle()) << pszLine;
        ASSERT_EQ(w.GetWorkList().size(), 1u) << pszLine;
        EXPECT_EQ(w.GetWorkList()[0]->GetName(), pszTaken) << pszLine;
        EXPECT_EQ(pContainer->GetWorkList().size(), 1u) << pszLine;
    }
}

TEST(WorkerPickup, AMissingContainerKeepsTheWorkerWaitingAtTheDevice)
{
    SHandling e;
    W& w = *e.pWorker;
    CGLConveyer* pA = e.Conveyor("A", 2.0f);
    e.Queue({"PICKUP_CONTENTS_BY_BARCODE, A, B1"});
    ASSERT_TRUE(e.RunUntil([&] { return w.GetState() == W::ILM_STATE_ARRIVED; }));
    for (int i = 0; i < 20; ++i)
        e.Step();
    EXPECT_EQ(w.GetState(), W::ILM_STATE_ARRIVED);
    CGLBox* pContainer = e.Box("CONTAINER", "B1");
    SHandling::Put(pA, pContainer);
    SHandling::Put(pContainer, e.Box("ITEM", "X"));
    EXPECT_TRUE(e.RunToIdle());
    ASSERT_EQ(w.GetWorkList().size(), 1u);
    EXPECT_EQ(w.GetWorkList()[0]->GetName(), "ITEM");
}

// A worker waiting at the device for its load goes on waiting in a model saved then and
// reopened: linked behind the device, or with the label the line gave kept for the load that
// comes; the load that arrives ends the line as in the unsaved model.
TEST(WorkerPickup, AWorkerSavedWaitingForItsLoadTakesItOnceReopened)
{
    struct SCase
    {
        const char* pszLine;
        const char* pszCode; // the barcode the load has on the worker
        bool bInHand;
    };
    for (const SCase& c :
         {SCase{"PICKUP, A", "B1", false}, SCase{"PICKUP_LABELING, A, NEW", "NEW", false},
          SCase{"LOAD_LABELING, A, NEW", "NEW", true}})
    {
        SHandling e;
        W& w = *e.pWorker;
        e.Conveyor("A", 2.0f);
        e.Queue({c.pszLine});
        ASSERT_TRUE(e.RunUntil([&] { return w.GetState() == W::ILM_STATE_ARRIVED; })) << c.pszLine;
        for (int i = 0; i < 3; ++i)
            e.Step();
        ASSERT_EQ(w.GetState(), W::ILM_STATE_ARRIVED) << c.pszLine << ": nothing there yet";
        CQoremuDoc again;
        W* pAgain = SaveAndReopen(e, again);
        ASSERT_NE(pAgain, nullptr) << c.pszLine;
        auto* pA2 = dynamic_cast<CGLConveyer*>(again.FindElementByName("A"));
        ASSERT_NE(pA2, nullptr) << c.pszLine;
        for (W* pWorker : {&w, pAgain})
        {
            const bool bSaved = pWorker == pAgain;
            CGLElement* pA = bSaved ? pA2 : e.doc.FindElementByName("A");
            auto* pBox = new CGLBox(0, 0, 0, "BOX", "B1", 900, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
            pBox->SetDocument(pA->GetDocument());
            if (bSaved)
                again.AddElement(pBox, true);
            else
                e.doc.AddElement(pBox, true);
            pWorker->TransferStep(0.1f, 0, nullptr);
            EXPECT_EQ(pWorker->GetState(), W::ILM_STATE_ARRIVED) << c.pszLine << bSaved;
            if (std::string_view(c.pszLine).starts_with("PICKUP, "))
            {
                // The device hands the load to its next device, the worker.
                ASSERT_EQ(pA->GetNextDevice(), pWorker) << c.pszLine << bSaved;
                ASSERT_EQ(pWorker->AddBox(pBox), 1) << c.pszLine << bSaved;
            }
            else
                SHandling::Put(pA, pBox);
            for (int i = 0; i < 300 && pWorker->GetState() != W::ILM_STATE_IDLE; ++i)
                pWorker->TransferStep(0.1f, 0, nullptr);
            EXPECT_EQ(pWorker->GetState(), W::ILM_STATE_IDLE) << c.pszLine << bSaved;
            CGLElement* pTaken =
                c.bInHand
                    ? pWorker->GetHeldLoad()
                    : (pWorker->GetWorkList().empty() ? nullptr : pWorker->GetWorkList().front());
            ASSERT_EQ(pTaken, pBox) << c.pszLine << bSaved;
            EXPECT_EQ(pBox->GetBarCode(), c.pszCode) << c.pszLine << bSaved;
            EXPECT_TRUE(pA->GetWorkList().empty()) << c.pszLine << bSaved;
        }
    }
}

TEST(WorkerPickup, ByBarcodeFailsAtOnceUnlessWaitingIsOn)
{
    {
        SHandling e;
        e.Conveyor("A", 2.0f);
        EXPECT_TRUE(Fails(e, {"LOAD_BY_BARCODE, A, NONE"}));
    }
    SHandling e;
    W& w = *e.pWorker;
    CGLConveyer* pA = e.Conveyor("A", 2.0f);
    e.Queue({"LOAD_BY_BARCODE, A, B2"});
    e.Step();
    w.SetWorkFlags(w.GetWorkFlags() | 2u); // wait for the load
    ASSERT_TRUE(e.RunUntil([&] { return w.GetState() == W::ILM_STATE_ARRIVED; }));
    for (int i = 0; i < 10; ++i)
        e.Step();
    EXPECT_EQ(w.GetState(), W::ILM_STATE_ARRIVED);
    SHandling::Put(pA, e.Box("OTHER", "B1"));
    SHandling::Put(pA, e.Box("WANTED", "B2"));
    EXPECT_TRUE(e.RunToIdle());
    ASSERT_NE(w.GetHeldLoad(), nullptr);
    EXPECT_EQ(w.GetHeldLoad()->GetName(), "WANTED");
    EXPECT_EQ(pA->GetWorkList().size(), 1u);
}

// A device removed from the model while the worker waits at it for a load can never give one:
// the line stops with the command error instead of the worker waiting there for ever.
TEST(WorkerPickup, ADeviceRemovedWhileTheWorkerWaitsAtItStopsTheLine)
{
    for (const char* pszLine : {"PICKUP_LABELING, A, L1", "LOAD_LABELING, A, L1", "PICKUP, A"})
    {
        SHandling e;
        W& w = *e.pWorker;
        CGLConveyer* pA = e.Conveyor("A", 2.0f);
        // PICKUP waits while the device hands its loads to another; the labelling forms wait
        // for a load.
        CGLConveyer* pNext = e.Conveyor("NEXT", 4.0f);
        pA->SetNextDevice(pNext);
        pNext->SetPreviousDevice(pA);
        e.Queue({pszLine});
        ASSERT_TRUE(e.RunUntil([&] { return w.GetState() == W::ILM_STATE_ARRIVED; })) << pszLine;
        for (int i = 0; i < 5; ++i)
            e.Step();
        ASSERT_EQ(w.GetState(), W::ILM_STATE_ARRIVED) << pszLine;
        e.doc.RemoveElement(pA, 1);
        EXPECT_THROW(e.Step(), SIM_ERR) << pszLine;
    }
}

// A worker whose carrier in hand is full leaves the load on its device, unchanged and in its
// place, and waits there; once the carrier has room the load goes onto it.
TEST(WorkerPickup, ALoadAFullCarrierRefusesStaysOnItsDeviceUntilThereIsRoom)
{
    struct SCase
    {
        const char* pszLine;
        const char* pszTakenCode; // the barcode the load has on the carrier
    };
    for (const SCase& c : {SCase{"PICKUP_BY_BARCODE, A, B2", "B2"},
                           SCase{"PICKUP_BY_BARCODE_WITH_TIME_LOG, A, B2, , 0", "B2"},
                           SCase{"PICKUP_LABELING, A, NEW", "NEW"}})
    {
        SHandling e;
        W& w = *e.pWorker;
        CGLConveyer* pA = e.Conveyor("A", 2.0f);
        CSinkDevice* pCart = e.Sink("CART", 0.0f); // a carrier with no room
        pCart->m_bRefuse = true;
        w.GiveLoad(pCart, 1);
        CGLBox* pFirst = e.Box("FIRST", "B2");
        CGLBox* pSecond = e.Box("SECOND", "B2");
        SHandling::Put(pA, pFirst);
        SHandling::Put(pA, pSecond);
        e.Queue({c.pszLine});
        ASSERT_TRUE(e.RunUntil([&] { return w.GetState() == W::ILM_STATE_ARRIVED; })) << c.pszLine;
        for (int i = 0; i < 10; ++i)
            e.Step();
        EXPECT_EQ(w.GetState(), W::ILM_STATE_ARRIVED) << c.pszLine << ": the worker waits";
        EXPECT_EQ(pA->GetWorkList(), (CElementList{pFirst, pSecond})) << c.pszLine;
        EXPECT_EQ(pFirst->GetParentDevice(), pA) << c.pszLine;
        EXPECT_EQ(pFirst->GetBarCode(), "B2") << c.pszLine;
        EXPECT_EQ(w.GetHeldLoad(), pCart) << c.pszLine;
        pCart->m_bRefuse = false;
        EXPECT_TRUE(e.RunToIdle()) << c.pszLine;
        EXPECT_EQ(pCart->m_Received, Texts{c.pszTakenCode}) << c.pszLine;
        EXPECT_EQ(pFirst->GetParentDevice(), pCart) << c.pszLine;
        EXPECT_EQ(pA->GetWorkList(), (CElementList{pSecond})) << c.pszLine;
    }
}

// A queued load on a merging conveyor that a worker with a full carrier in hand takes and puts
// back keeps its turn there: let through already, it goes on over the merge point before the
// branch load queued behind it, instead of standing in the merge area for good.
TEST(WorkerPickup, AQueuedLoadPutBackOnAMergingConveyorKeepsItsTurn)
{
    SHandling e;
    W& w = *e.pWorker;
    auto* pMerge = e.Add(new CGLMergeConveyer(2.0f, 0.0f, 1.0f, "M", 90, 1, &e.doc));
    CSinkDevice* pOut = e.Sink("OUT", 4.0f);
    pMerge->m_pNextDevice = pOut;
    CSinkDevice* pCart = e.Sink("CART", 0.0f); // a carrier with no room
    pCart->m_bRefuse = true;
    w.GiveLoad(pCart, 1);
    auto place = [pMerge](CGLElement* pLoad, int nInlet, float x)
    {
        pLoad->SetLocalX(x);
        pLoad->SetParentDevice(pMerge);
        pMerge->InletList(nInlet).push_back(pLoad);
        pMerge->EnqueueAtSensor(pLoad);
    };
    CGLBox* pMain = e.Box("MAIN", "B2", 0.2f);
    CGLBox* pBranch = e.Box("BRANCH", "B3", 0.2f);
    place(pMain, 0, 0.7f);
    place(pBranch, 1, 0.7f);
    pMerge->TransferStep(0.05f, 0, nullptr); // the main load heads the queue and is let through
    ASSERT_TRUE(pMain->HasBit(MERGE_LOAD_MAY_PASS));
    e.Queue({"PICKUP_BY_BARCODE, M, B2"});
    ASSERT_TRUE(e.RunUntil([&] { return w.GetState() == W::ILM_STATE_ARRIVED; }));
    for (int i = 0; i < 3; ++i)
    {
        e.Step(); // takes the load, puts it back and waits
        EXPECT_EQ(w.GetState(), W::ILM_STATE_ARRIVED);
        EXPECT_EQ(pMerge->m_WorkList, CElementList{pMain});
        pMerge->TransferStep(0.05f, 0, nullptr);
    }
    for (int i = 0; i < 80 && pOut->m_Received.size() < 2; ++i)
        pMerge->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(pOut->m_Received, (Texts{"B2", "B3"}));
    EXPECT_TRUE(pMerge->GetWaitingQueue().empty());
}

// On a Y-shaped merge only the head of the merge queue passes its stop point. A queued main-inlet
// load, let through already, that a worker takes for good leaves the queue, so the branch load
// queued behind it passes; one the worker puts back (a full carrier in hand) keeps its turn and
// goes on over the merge point first.
TEST(WorkerPickup, ALoadTakenOffAYShapedMergeLeavesItsTurnUnlessPutBack)
{
    for (const bool bPutBack : {false, true})
    {
        SCOPED_TRACE(bPutBack ? "put back" : "taken");
        SHandling e;
        W& w = *e.pWorker;
        auto* pNew = new CGLLRMergeConveyer2;
        pNew->m_strName = "Y"; // named before it joins the document, as the reader does
        auto* pMerge = e.Add(pNew);
        pMerge->SetPosition(2.0f, 0.0f, 0.0f);
        CSinkDevice* pOut = e.Sink("OUT", 4.0f);
        pMerge->m_pNextDevice = pOut;
        if (bPutBack)
        {
            CSinkDevice* pCart = e.Sink("CART", 0.0f); // a carrier with no room
            pCart->m_bRefuse = true;
            w.GiveLoad(pCart, 1);
        }
        auto place = [pMerge](CGLElement* pLoad, int nInlet)
        {
            pLoad->SetLocalX(0.7f); // its front on the stop point
            pLoad->SetParentDevice(pMerge);
            pMerge->InletList(nInlet).push_back(pLoad);
            pMerge->JoinMergeQueue(nInlet, pLoad);
        };
        CGLBox* pMain = e.Box("MAIN", "B2", 0.2f);
        CGLBox* pBranch = e.Box("BRANCH", "B3", 0.2f);
        place(pMain, 0);
        place(pBranch, 1);
        pMerge->TransferStep(0.05f, 0, nullptr); // the main load heads the queue and is let through
        ASSERT_TRUE(pMain->HasBit(MERGE_LOAD_MAY_PASS));
        e.Queue({"PICKUP_BY_BARCODE, Y, B2"});
        if (bPutBack)
        {
            ASSERT_TRUE(e.RunUntil([&] { return w.GetState() == W::ILM_STATE_ARRIVED; }));
            for (int i = 0; i < 3; ++i)
            {
                e.Step(); // takes the load, puts it back and waits
                EXPECT_EQ(pMerge->m_WorkList, CElementList{pMain});
                pMerge->TransferStep(0.05f, 0, nullptr);
            }
        }
        else
        {
            ASSERT_TRUE(e.RunToIdle());
        }
        for (int i = 0; i < 80 && pOut->m_Received.size() < (bPutBack ? 2u : 1u); ++i)
            pMerge->TransferStep(0.05f, 0, nullptr);
        EXPECT_EQ(pOut->m_Received, bPutBack ? (Texts{"B2", "B3"}) : (Texts{"B3"}));
        EXPECT_TRUE(pMerge->GetMergeQueue().empty());
        if (!bPutBack)
        {
            EXPECT_EQ(w.GetWorkList(), CElementList{pMain});
            EXPECT_FALSE(pMain->HasBit(MERGE_LOAD_MAY_PASS));
        }
    }
}

// A left/right merge holds each load at its merge point for the cycle time. A worker with a full
// carrier in hand who takes the load waiting there and puts it back, again in every sub-step,
// costs it none of the time it has waited: it leaves when its whole wait is over.
TEST(WorkerPickup, ALoadPutBackAtALeftRightMergePointKeepsTheTimeItWaited)
{
    SHandling e;
    W& w = *e.pWorker;
    auto* pNew = new CGLLRMergeConveyer;
    pNew->m_strName = "LR";
    auto* pMerge = e.Add(pNew);
    pMerge->SetPosition(2.0f, 0.0f, 0.0f);
    pMerge->m_bMergeDelay = 1; // a cycle time of 1 s
    CSinkDevice* pOut = e.Sink("OUT", 4.0f);
    pMerge->m_pNextDevice = pOut;
    CSinkDevice* pCart = e.Sink("CART", 0.0f); // a carrier with no room
    pCart->m_bRefuse = true;
    w.GiveLoad(pCart, 1);
    CGLBox* pMain = e.Box("MAIN", "B2", 0.2f);
    pMain->SetLocalX(0.95f);
    pMain->SetParentDevice(pMerge);
    pMerge->m_WorkList.push_back(pMain);
    pMerge->JoinMergeQueue(0, pMain);
    int nWaited = 0; // sub-steps of 0.05 s at the merge point
    auto step = [&]
    {
        pMerge->TransferStep(0.05f, 0, nullptr);
        if (!pMerge->m_WorkList.empty() && pMain->GetLocalX() >= 1.0f - 1e-6f)
            ++nWaited;
    };
    for (int i = 0; i < 12; ++i)
        step(); // about half the cycle time
    ASSERT_EQ(pMerge->m_WorkList, CElementList{pMain});
    e.Queue({"PICKUP_BY_BARCODE, LR, B2"});
    ASSERT_TRUE(e.RunUntil([&] { return w.GetState() == W::ILM_STATE_ARRIVED; }));
    for (int i = 0; i < 40 && !pMerge->m_WorkList.empty(); ++i)
    {
        e.Step(); // takes the load, puts it back and waits
        ASSERT_EQ(w.GetState(), W::ILM_STATE_ARRIVED);
        step();
    }
    for (int i = 0; i < 40 && pOut->m_Received.empty(); ++i)
        step();
    EXPECT_EQ(pOut->m_Received, Texts{"B2"});
    EXPECT_NEAR(nWaited * 0.05, 1.0, 0.051);
    EXPECT_FLOAT_EQ(pMerge->m_fDelayElapsed[0], 0.0f);
}

// A linear track system that ships in order lets the pallets of one shipping point leave its
// sections in the order their shipments started, across levels. A pallet a worker takes off its
// section for good no longer holds back the one queued behind it on another level; one the
// worker puts back (a full carrier in hand) keeps its turn and leaves first.
TEST(WorkerPickup, APalletTakenOffAShippingSectionLeavesItsTurnUnlessPutBack)
{
    for (const bool bPutBack : {false, true})
    {
        SCOPED_TRACE(bPutBack ? "put back" : "taken");
        SHandling e;
        W& w = *e.pWorker;
        auto* pNew = new CGLLinearTrackSystem;
        pNew->m_strName = "LTS";
        auto* pSystem = e.Add(pNew);
        pSystem->SetAutoMode(0);
        pSystem->SetShipInOrder(1);
        CGLOutputSection* pSections[2] = {};
        CSinkDevice* pSinks[2] = {};
        std::vector<CGLLinearTrack*> tracks;
        for (int l = 1; l <= 2; ++l)
        {
            const std::string strLevel = std::to_string(l);
            auto* pTrack = new CGLLinearTrack;
            pTrack->m_strName = "SHUTTLE_" + strLevel;
            e.Add(pTrack);
            pSystem->AttachTrack(pTrack, l);
            tracks.push_back(pTrack);
            auto* pSection = e.Add(new CGLOutputSection(0.0f, 0.0f, 0.0f, "OUT_" + strLevel,
                                                        ++e.nNumber, &e.doc, nullptr));
            pSection->SetCycleTime(0.0f);
            pSection->m_fPositionY = -0.5f;
            pSection->ResetForRun();
            pSystem->AttachPointSection(1, l, pSection);
            pSinks[l - 1] = e.Sink(("NEXT_" + strLevel).c_str(), 3.0f);
            pSection->SetNextDevice(pSinks[l - 1]);
            pSections[l - 1] = pSection;
        }
        CGLBox* pFirst = e.Box("FIRST", "B1");
        CGLBox* pSecond = e.Box("SECOND", "B2");
        for (CGLBox* p : {pFirst, pSecond})
        {
            p->SetBank(1);
            p->SetBay(1);
            p->SetLevel(p == pFirst ? 1 : 2);
            ASSERT_TRUE(pSystem->StoreInRack(p));
            auto* pWork = new CMessage;
            pWork->SetCommand("SHIP_PALLET");
            pWork->SetIntParam("Bank", p->GetBank());
            pWork->SetIntParam("Bay", p->GetBay());
            pWork->SetIntParam("Level", p->GetLevel());
            pSystem->ReceiveTransportInstruction(pWork);
        }
        // The shuttles bring both out; neither section is stepped yet.
        for (int i = 0; i < 5000 && (pSections[0]->GetHeldObject1() != pFirst ||
                                     pSections[1]->GetHeldObject1() != pSecond);
             ++i)
        {
            pSystem->TransferStep(0.01f, 0, nullptr);
            for (CGLLinearTrack* p : tracks)
                p->TransferStep(0.01f, 0, nullptr);
        }
        ASSERT_EQ(pSections[0]->GetHeldObject1(), pFirst);
        ASSERT_EQ(pSections[1]->GetHeldObject1(), pSecond);
        for (int i = 0; i < 3; ++i)
            pSections[1]->TransferStep(0.1f, 0, nullptr);
        EXPECT_TRUE(pSinks[1]->m_Received.empty()) << "the second waits for the first";
        if (bPutBack)
        {
            CSinkDevice* pCart = e.Sink("CART", 0.0f); // a carrier with no room
            pCart->m_bRefuse = true;
            w.GiveLoad(pCart, 1);
        }
        e.Queue({"PICKUP_BY_BARCODE, OUT_1, B1"});
        if (bPutBack)
        {
            ASSERT_TRUE(e.RunUntil([&] { return w.GetState() == W::ILM_STATE_ARRIVED; }));
            for (int i = 0; i < 3; ++i)
            {
                e.Step(); // takes the pallet, puts it back and waits
                pSections[1]->TransferStep(0.1f, 0, nullptr);
            }
            EXPECT_TRUE(pSinks[1]->m_Received.empty()) << "the first keeps its turn";
            pSections[0]->TransferStep(0.1f, 0, nullptr);
            EXPECT_EQ(pSinks[0]->m_Received, Texts{"B1"});
        }
        else
        {
            ASSERT_TRUE(e.RunToIdle());
            EXPECT_EQ(w.GetWorkList(), CElementList{pFirst});
        }
        for (int i = 0; i < 3; ++i)
            pSections[1]->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(pSinks[1]->m_Received, Texts{"B2"});
    }
}

// A load an output section holds that a worker with a full carrier in hand takes and puts back
// stays the section's held load: plain, on a lift or on a bar, it waits out its cycle time while
// the worker keeps trying and goes on to the next element, and the section has no room for
// another load meanwhile.
TEST(WorkerPickup, ALoadPutBackOnAnOutputSectionIsHandedOn)
{
    for (const int nAction :
         {CInOutputSectionCommon::ACTION_PLAIN, CInOutputSectionCommon::ACTION_LIFT,
          CInOutputSectionCommon::ACTION_BAR})
    {
        SCOPED_TRACE(nAction);
        SHandling e;
        W& w = *e.pWorker;
        auto* pSection = e.Add(new CGLOutputSection(1.0f, 0.0f, 0.0f, "OUT", 7, &e.doc, nullptr));
        pSection->SetAction(nAction);
        pSection->SetLiftUpMax(0.5f);
        pSection->SetBarLength(2.3f);
        pSection->SetAnimationSpeed1(1.0f);
        pSection->SetAnimationSpeed2(1.0f);
        pSection->SetCycleTime(0.5f);
        pSection->ResetForRun();
        CSinkDevice* pNext = e.Sink("NEXT", 3.0f);
        pSection->SetNextDevice(pNext);
        CSinkDevice* pCart = e.Sink("CART", 0.0f); // a carrier with no room
        pCart->m_bRefuse = true;
        w.GiveLoad(pCart, 1);
        CGLBox* pLoad = e.Box("LOAD", "B1");
        ASSERT_EQ(pSection->AddBox(pLoad), 1);
        e.Queue({"PICKUP_BY_BARCODE, OUT, B1"});
        ASSERT_TRUE(e.RunUntil([&] { return w.GetState() == W::ILM_STATE_ARRIVED; }));
        int nTries = 0;
        for (int i = 0; i < 100 && pNext->m_Received.empty(); ++i, ++nTries)
        {
            e.Step(); // takes the load, puts it back and waits
            ASSERT_EQ(w.GetState(), W::ILM_STATE_ARRIVED);
            if (i == 0)
            {
                // Saved then, the model reads the load back as the section's held load.
                CQoremuDoc read;
                std::string strError;
                ASSERT_TRUE(ReadBackModel(e.doc, read, strError)) << strError;
                auto* pRead = dynamic_cast<CGLOutputSection*>(read.FindElementByName("OUT"));
                ASSERT_NE(pRead, nullptr);
                ASSERT_NE(pRead->GetHeldObject1(), nullptr);
                EXPECT_EQ(pRead->GetHeldObject1()->GetBarCode(), "B1");
                EXPECT_TRUE(pRead->GetWorkList().empty());
            }
            EXPECT_EQ(pSection->IsOccupied(), 1);
            EXPECT_FLOAT_EQ(pSection->GetFreeRoom(nullptr, nullptr), 0.0f);
            EXPECT_EQ(pSection->GetHeldObject1(), pLoad);
            EXPECT_EQ(pLoad->GetParentDevice(), pSection);
            pSection->TransferStep(0.1f, 0, nullptr);
        }
        EXPECT_GT(nTries, 3);
        EXPECT_EQ(pNext->m_Received, Texts{"B1"});
        EXPECT_EQ(pLoad->GetParentDevice(), pNext);
        EXPECT_EQ(pSection->GetHeldObject1(), nullptr);
        EXPECT_TRUE(pSection->GetWorkList().empty());
    }

    // A run reset right after the put-back removes the load with the section's held one.
    SHandling e;
    W& w = *e.pWorker;
    auto* pSection = e.Add(new CGLOutputSection(1.0f, 0.0f, 0.0f, "OUT", 7, &e.doc, nullptr));
    CSinkDevice* pCart = e.Sink("CART", 0.0f);
    pCart->m_bRefuse = true;
    w.GiveLoad(pCart, 1);
    ASSERT_EQ(pSection->AddBox(e.Box("LOAD", "B1")), 1);
    e.Queue({"PICKUP_BY_BARCODE, OUT, B1"});
    ASSERT_TRUE(e.RunUntil([&] { return w.GetState() == W::ILM_STATE_ARRIVED; }));
    e.Step();
    ASSERT_EQ(w.GetState(), W::ILM_STATE_ARRIVED);
    pSection->ResetForRun();
    EXPECT_EQ(pSection->GetHeldObject1(), nullptr);
    EXPECT_TRUE(pSection->GetWorkList().empty());
    EXPECT_EQ(e.doc.FindElementByName("LOAD"), nullptr);
}

// A load the worker cannot take (a full carrier in hand) goes back into its container; when the
// container will not take it back either, the worker keeps it among its carried loads: the
// carrier stays in hand and nothing is held by no one. The single-item pick-ups stop with the
// command error; taking a container's whole contents waits and, the container being empty,
// is then over. (Loading into the hand waits before taking anything: see the next test.)
TEST(WorkerPickup, ALoadNeitherTheCarrierNorItsContainerTakesStaysWithTheWorker)
{
    for (auto [pszLine, bStops] : {std::pair{"PICKUP_CONTENTS_BY_BARCODE, A, B1", true},
                                   {"PICKUP_BARA_BY_BARCODE, A, B1", true},
                                   {"PICKUP_CONTENTS_ALL_TO_CHILD_BY_BARCODE, A, B1", false}})
    {
        for (const bool bContainerTakesBack : {true, false})
        {
            SCOPED_TRACE(std::string(pszLine) + (bContainerTakesBack ? " back" : " kept"));
            SHandling e;
            W& w = *e.pWorker;
            CGLConveyer* pA = e.Conveyor("A", 2.0f);
            CSinkDevice* pCart = e.Sink("CART", 0.0f);
            pCart->m_bRefuse = true;
            w.GiveLoad(pCart, 1);
            CSinkDevice* pContainer = e.Sink("CONTAINER", 0.0f);
            pContainer->SetBarCode("B1");
            SHandling::Put(pA, pContainer);
            CGLBox* pItem = e.Box("ITEM", "C7");
            SHandling::Put(pContainer, pItem);
            pContainer->m_bRefuse = !bContainerTakesBack;
            const bool bFailed = Fails(e, {pszLine});
            EXPECT_EQ(w.GetHeldLoad(), pCart) << "the carrier stays in hand";
            if (bContainerTakesBack)
            {
                EXPECT_EQ(pContainer->GetWorkList(), CElementList{pItem});
                EXPECT_TRUE(w.GetWorkList().empty());
                continue;
            }
            EXPECT_EQ(bFailed, bStops);
            EXPECT_EQ(w.GetWorkList(), CElementList{pItem}) << "kept by the worker";
            EXPECT_EQ(pItem->GetParentDevice(), &w);
            EXPECT_TRUE(pContainer->GetWorkList().empty());
        }
    }
}

// A worker whose hand is full waits at the device: the load it came for stays where it is (on
// the device, or in its container there) and the load in hand stays in hand; once the hand is
// free it takes the load.
TEST(WorkerPickup, LoadingIntoAFullHandWaitsWithoutDroppingEitherLoad)
{
    for (auto [pszLine, bInContainer] : {std::pair{"LOAD_BY_BARCODE, A, B2", false},
                                         {"LOAD_LABELING, A, L1", false},
                                         {"LOAD_CONTENTS_BY_BARCODE, A, B2, B1", true}})
    {
        SCOPED_TRACE(pszLine);
        SHandling e;
        W& w = *e.pWorker;
        CGLConveyer* pA = e.Conveyor("A", 2.0f);
        CGLElement* pPlace = pA;
        if (bInContainer)
        {
            pPlace = e.Box("CONTAINER", "B1");
            SHandling::Put(pA, pPlace);
        }
        CGLBox* pWanted = e.Box("WANTED", "B2");
        SHandling::Put(pPlace, pWanted);
        CGLBox* pHeld = e.Box("HELD", "H");
        ASSERT_TRUE(w.TakeInHand(pHeld));
        const bool bFailed = Fails(e, {pszLine}, 100);
        EXPECT_FALSE(bFailed) << "no process error";
        EXPECT_EQ(w.GetState(), W::ILM_STATE_ARRIVED);
        EXPECT_EQ(w.GetHeldLoad(), pHeld);
        EXPECT_EQ(pWanted->GetParentDevice(), pPlace);
        EXPECT_EQ(pPlace->GetWorkList(), CElementList{pWanted});
        if (bFailed)
            continue;
        w.GiveLoad(nullptr, 0); // the hand is emptied
        EXPECT_TRUE(e.RunToIdle());
        EXPECT_EQ(w.GetHeldLoad(), pWanted);
        EXPECT_TRUE(pPlace->GetWorkList().empty());
    }
}

// A load taken by its name, into the hand or among the carried loads, gets the values set for
// the next pick-up, and its own values go to the variables asked for.
TEST(WorkerPickup, ALoadTakenByNameGetsThePickupValues)
{
    for (const char* pszLine : {"LOAD_BY_NAME, A, WANTED", "PICKUP_BY_NAME, A, WANTED"})
    {
        SCOPED_TRACE(pszLine);
        SHandling e;
        W& w = *e.pWorker;
        CGLConveyer* pA = e.Conveyor("A", 2.0f);
        CGLBox* pWanted = e.Box("WANTED", "B2");
        pWanted->SetDestination("D9");
        SHandling::Put(pA, pWanted);
        e.Queue({"SET_INFO_AT_PICKUP, BARCODE, ::SELF_NAME",
                 "GET_INFO_AT_PICKUP, DESTINATION, @dest", pszLine});
        ASSERT_TRUE(e.RunToIdle());
        const bool bHold = std::string(pszLine).starts_with("LOAD");
        EXPECT_EQ(bHold ? w.GetHeldLoad() : w.GetWorkList().front(), pWanted);
        EXPECT_EQ(pWanted->GetBarCode(), "WANTED");
        EXPECT_EQ(w.GetVariables().GetString("@dest"), "D9");
        EXPECT_TRUE(pA->GetWorkList().empty());
    }
}

// The values asked for at a pick-up go to the first load taken after the request, and only to
// it; a value naming a variable is read when that load is taken, not when the request was made.
TEST(WorkerPickup, OnlyTheFirstLoadTakenAfterTheRequestGetsItsValues)
{
    SHandling e;
    W& w = *e.pWorker;
    CGLConveyer* pA = e.Conveyor("A", 2.0f);
    CGLBox* pFirst = e.Box("FIRST", "B1");
    CGLBox* pSecond = e.Box("SECOND", "B2");
    pFirst->SetDestination("D1");
    pSecond->SetDestination("D2");
    SHandling::Put(pA, pFirst);
    SHandling::Put(pA, pSecond);
    e.Queue({"SET_VALUE, @code, EARLY", "SET_INFO_AT_PICKUP, BARCODE, @code",
             "SET_INFO_AT_PICKUP, DESTINATION, ::self_name", "GET_INFO_AT_PICKUP, BARCODE, @old",
             "SET_VALUE, @code, LATE", "PICKUP_BY_NAME, A, FIRST", "SET_VALUE, @old, NONE",
             "PICKUP_BY_NAME, A, SECOND"});
    ASSERT_TRUE(e.RunToIdle());
    ASSERT_EQ(w.GetWorkList().size(), 2u);
    EXPECT_EQ(pFirst->GetBarCode(), "LATE");
    EXPECT_EQ(pFirst->GetDestination(), "FIRST");
    EXPECT_EQ(pSecond->GetBarCode(), "B2");
    EXPECT_EQ(pSecond->GetDestination(), "D2");
    EXPECT_EQ(w.GetVariables().GetString("@old"), "NONE") << "the second load is not read";
}

// Requests made before a pick-up are kept in a model saved before the load is taken: once
// reopened, the first load taken gets and gives the values as it would have without the save.
// Only the texts that name a load take "::self_name" as the load's own name.
TEST(WorkerPickup, RequestsSavedBeforeThePickupAreCarriedOutOnceReopened)
{
    for (const bool bReopen : {false, true})
    {
        SCOPED_TRACE(bReopen ? "reopened" : "unsaved");
        SHandling e;
        CGLConveyer* pA = e.Conveyor("A", 2.0f);
        CGLBox* pFirst = e.Box("FIRST", "B1");
        pFirst->SetDestination("D1");
        SHandling::Put(pA, pFirst);
        e.Queue({"SET_INFO_AT_PICKUP, BARCODE, ::SELF_NAME",
                 "SET_INFO_AT_PICKUP, BUNKI_CODE, ::self_name",
                 "SET_INFO_AT_PICKUP, MAX_VOLUME, 2.5", "SET_INFO_AT_PICKUP, MAX_COUNT, 7",
                 "GET_INFO_AT_PICKUP, DESTINATION, @dest", "GET_INFO_AT_PICKUP, BARCODE, @old"});
        ASSERT_TRUE(e.RunToIdle());
        CQoremuDoc again;
        if (bReopen)
        {
            e.pWorker = SaveAndReopen(e, again);
            ASSERT_NE(e.pWorker, nullptr);
            pFirst = dynamic_cast<CGLBox*>(again.FindElementByName("FIRST"));
            ASSERT_NE(pFirst, nullptr);
        }
        W& w = *e.pWorker;
        e.Queue({"PICKUP_BY_NAME, A, FIRST"});
        ASSERT_TRUE(e.RunToIdle());
        ASSERT_EQ(w.GetWorkList().size(), 1u);
        EXPECT_EQ(w.GetWorkList().front(), pFirst);
        EXPECT_EQ(pFirst->GetBarCode(), "FIRST");
        EXPECT_EQ(pFirst->GetBranchCode(), "::self_name");
        EXPECT_FLOAT_EQ(pFirst->GetVolume(), 2.5f);
        EXPECT_EQ(pFirst->GetCarrierRef(), 7);
        EXPECT_EQ(w.GetVariables().GetString("@dest"), "D1");
        EXPECT_EQ(w.GetVariables().GetString("@old"), "B1") << "read before the values are set";
        EXPECT_EQ(w.GetPickupSettingsMask(), 0u);
        EXPECT_EQ(w.GetPickupInformationMask(), 0u);
    }
}

// The location given for the next pick-up is written into the load in every form a location
// text takes: the cell text bank-bay-level (as GET_INFO_AT_PICKUP stores it), the same with a
// leading name, and the fixed-width code; with no text, the three numbers.
TEST(WorkerPickup, TheNextLoadTakesTheLocationInEveryFormOfTheText)
{
    struct SCase
    {
        const char* pszSet;
        int nBank, nBay, nLevel;
    };
    for (const SCase& c : {SCase{"SET_INFO_AT_PICKUP, BANK_BAY_LEVEL, 01-02-03", 1, 2, 3},
                           SCase{"SET_INFO_AT_PICKUP, BANK_BAY_LEVEL, A1-04-05-06", 4, 5, 6},
                           SCase{"SET_INFO_AT_PICKUP, BANK_BAY_LEVEL, A1070809", 7, 8, 9},
                           SCase{"SET_INFO_AT_PICKUP, BANK_BAY_LEVEL, , 2, 4, 6", 2, 4, 6}})
    {
        SCOPED_TRACE(c.pszSet);
        SHandling e;
        W& w = *e.pWorker;
        CGLConveyer* pA = e.Conveyor("A", 2.0f);
        CGLBox* pWanted = e.Box("WANTED", "B2");
        SHandling::Put(pA, pWanted);
        e.Queue({c.pszSet, "GET_INFO_AT_PICKUP, BANK_BAY_LEVEL, @cell, @b, @y, @l",
                 "PICKUP_BY_NAME, A, WANTED"});
        ASSERT_TRUE(e.RunToIdle());
        int nBank = 0, nBay = 0, nLevel = 0;
        pWanted->GetLocation(&nBank, &nBay, &nLevel);
        EXPECT_EQ(nBank, c.nBank);
        EXPECT_EQ(nBay, c.nBay);
        EXPECT_EQ(nLevel, c.nLevel);
        EXPECT_EQ(e.messages.GetCount(), 0u) << "no location format error";
        // The information copy reads the load before the settings write it: the box's own cell.
        EXPECT_EQ(w.GetVariables().GetString("@cell"), "00-00-00");
    }
}

TEST(WorkerPickup, TimedFormsArmTheTimerAndWriteALogLineOnlyWithALogNumber)
{
    for (const char* pszNum : {"", "7"})
    {
        SHandling e;
        W& w = *e.pWorker;
        e.Conveyor("A", 2.0f);
        e.Queue({std::string("PICKUP_BY_BARCODE_WITH_TIME_LOG, A, B1, , 2, ") + pszNum + ", MES"});
        e.Step();
        EXPECT_EQ(w.GetState(), W::ILM_STATE_WALK);
        EXPECT_TRUE(w.IsWorkTimerKind(1)) << pszNum;
        EXPECT_EQ(w.GetStepFlags() & (W::STEP_FLAG_LEAVE | W::STEP_FLAG_APPROACH), 0);
        EXPECT_EQ(w.GetStatusText(37), *pszNum ? "7,MES,JM,A,B1" : "") << pszNum;
    }
}

// The PICKUP row logs the device and its barcode field (empty for PICKUP, which names none);
// the LOAD row logs the device alone.
TEST(WorkerPickup, TimedPickupLogsItsBarcodeFieldAndTimedLoadOnlyTheDevice)
{
    struct SCase
    {
        const char* pszLine;
        const char* pszLog;
    };
    for (const SCase& c :
         {SCase{"PICKUP_WITH_TIME_LOG, A, , 2, 7, MES", "7,MES,JM,A,"},
          SCase{"PICKUP_LABELING_WITH_TIME_LOG, A, B1, , 2, 7, MES", "7,MES,JM,A,B1"},
          SCase{"LOAD_WITH_TIME_LOG, A, , 2, 7, MES", "7,MES,JM,A"}})
    {
        SCOPED_TRACE(c.pszLine);
        SHandling e;
        W& w = *e.pWorker;
        e.Conveyor("A", 2.0f);
        e.Queue({c.pszLine});
        e.Step();
        EXPECT_EQ(w.GetState(), W::ILM_STATE_WALK);
        EXPECT_TRUE(w.IsWorkTimerKind(1));
        EXPECT_EQ(w.GetStatusText(37), c.pszLog);
    }
}

// Each timed pick logs the device and then the barcodes its row keeps: the container alone for
// the one-barcode contents picks, item and container for the two-barcode forms, an empty
// container field for the rows that keep none, two empty fields at a lifter. The rows that take
// their result variables keep the names written on the line, not the values.
TEST(WorkerPickup, EveryTimedPickLogsTheBarcodesItsRowKeeps)
{
    struct SCase
    {
        const char* pszLine;
        const char* pszLog;
    };
    const SCase cases[] = {
        {"PICKUP_CONTENTS_BY_BARCODE_WITH_TIME_LOG, A, B1, , 2, 7, MES", "7,MES,JM,A,B1"},
        {"PICKUP_BARA_BY_BARCODE_WITH_TIME_LOG, A, B1, , 2, 7, MES", "7,MES,JM,A,B1"},
        {"PICKUP_CONTENTS_BY_BARCODE2_WITH_TIME_LOG, A, C7, P1, , 2, 7, MES", "7,MES,JM,A,C7,P1"},
        {"LOAD_CONTENTS_BY_BARCODE_WITH_TIME_LOG, A, C7, P1, , 2, 7, MES", "7,MES,JM,A,C7,P1"},
        {"PICKUP_CONTENTS_ALL_TO_CHILD_BY_BARCODE2_WITH_TIME_LOG, A, C7, P1, , 2, 7, MES",
         "7,MES,JM,A,C7,P1"},
        {"PICKUP_ONE_CONTENTS_TO_CHILD_BY_BARCODE_WITH_TIME_LOG, A, F1, C1, T1, @taken, , 2, 7, "
         "MES",
         "7,MES,JM,A,C1,F1"},
        {"PICKUP_CONTENTS_BY_SYOUHIN_CODE_WITH_TIME_LOG, A, W1, P, 1, 0, 0, , 2, 7, MES",
         "7,MES,JM,A,W1,"},
        {"PICKUP_BY_SYOUHIN_CODE_WITH_TIME_LOG, A, BARA, F1, D, DP, P, 0, 1, 0, 0, , @po, @pb, "
         "@ri, 2, 7, MES",
         "7,MES,JM,A,DP,"},
        {"PICKUP_MISSING_BY_DESTINATION_BARCODE_WITH_TIME_LOG, A, 0, F1, 0, D1, T, 2, 7, MES",
         "7,MES,JM,A,F1,"},
        {"KOWAKE_WITH_TIME_LOG, A, EACH, 0, @picks, 0.6, 0.4, 0.3, TRUE, @back, D1, K9, REST, "
         "@left, 2, 7, MES",
         "7,MES,JM,A,K9,"},
        {"PICKUP_FROM_LIFTER_WITH_TIME_LOG, LIFT, 1F, 2, 7, MES", "7,MES,JM,LIFT,,"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszLine);
        SHandling e;
        W& w = *e.pWorker;
        e.Conveyor("A", 2.0f);
        auto* pLifter = new CGLLifter;
        pLifter->m_strName = "LIFT";
        e.Add(pLifter);
        pLifter->SetPosition(4.0f, 0.0f, 1.0f);
        pLifter->CreateIOPoints();
        e.Queue({c.pszLine});
        ASSERT_NO_THROW(e.Step());
        EXPECT_EQ(w.GetState(), W::ILM_STATE_WALK);
        EXPECT_TRUE(w.IsWorkTimerKind(1));
        EXPECT_EQ(w.GetStatusText(37), c.pszLog);
        const std::string_view line(c.pszLine);
        if (line.starts_with("PICKUP_ONE_CONTENTS"))
        {
            EXPECT_EQ(w.GetStatusText(54), "T1");
            EXPECT_EQ(w.GetStatusText(55), "@taken");
        }
        if (line.starts_with("PICKUP_BY_SYOUHIN_CODE"))
        {
            EXPECT_EQ((Texts{w.GetStatusText(58), w.GetStatusText(9), w.GetStatusText(59)}),
                      (Texts{"@po", "@pb", "@ri"}));
        }
        if (line.starts_with("KOWAKE"))
        {
            EXPECT_EQ((Texts{w.GetStatusText(6), w.GetStatusText(13), w.GetStatusText(14),
                             w.GetStatusText(12), w.GetStatusText(51)}),
                      (Texts{"@picks", "@back", "@left", "REST", "D1"}));
            EXPECT_NE(w.GetWorkFlags() & 8u, 0u) << "ReturnFlag TRUE";
        }
    }
}

TEST(WorkerPickup, ProductCodePickupsAndIOSectionSides)
{
    // Both levels 0: the load Barcode moves from the device to the worker.
    {
        SHandling e;
        W& w = *e.pWorker;
        CGLConveyer* pA = e.Conveyor("A", 2.0f);
        SHandling::Put(pA, e.Box("OTHER", "X"));
        SHandling::Put(pA, e.Box("WANTED", "W1"));
        e.Queue({"PICKUP_CONTENTS_BY_SYOUHIN_CODE, A, W1, P, 1, 0, 0"});
        ASSERT_TRUE(e.RunToIdle());
        ASSERT_EQ(w.GetWorkList().size(), 1u);
        EXPECT_EQ(w.GetWorkList()[0]->GetName(), "WANTED");
    }
    // Level 1 needs a pallet of loose goods.
    {
        SHandling e;
        CGLConveyer* pA = e.Conveyor("A", 2.0f);
        SHandling::Put(pA, e.Box("CASE", "W1"));
        EXPECT_TRUE(Fails(e, {"PICKUP_CONTENTS_BY_SYOUHIN_CODE, A, W1, P, 1, 1, 0"}));
    }
    // An IO section working as input is served from its input side unless its Form is 5; an
    // automatic section (Mode 2) by the way it works at the time, which an empty one starts
    // as output.
    struct SSide
    {
        int nMode;
        int nTurnTo; // -1: as the mode left it
        int nForm;
        const char* pszSide;
    };
    for (const SSide& c :
         {SSide{0, -1, 0, "INPOS"}, SSide{0, -1, 5, "OUTPOS"}, SSide{1, -1, 0, "OUTPOS"},
          SSide{2, -1, 0, "OUTPOS"}, SSide{2, 0, 0, "INPOS"}, SSide{2, 0, 5, "OUTPOS"}})
    {
        SHandling e;
        auto* pSection = e.Add(new CGLIOSection2(2.0f, 0.0f, 1.0f, "IO", 9, &e.doc));
        pSection->SetForm(c.nForm);
        pSection->SetMode(c.nMode);
        if (c.nTurnTo >= 0)
            pSection->SetDirection(c.nTurnTo);
        e.Queue({"PICKUP_BY_SYOUHIN_CODE, IO, BARA, F1, D, DP, P, 0, 1, 0, 0"});
        e.Step();
        EXPECT_EQ(e.pWorker->GetResearchParam().m_strSide, c.pszSide)
            << "mode " << c.nMode << ", turned to " << c.nTurnTo << ", form " << c.nForm;
    }
    // A delivery goes to the output side of a section working as output, else to its input.
    for (const int nTurnTo : {-1, 0})
    {
        SHandling e;
        auto* pSection = e.Add(new CGLIOSection2(2.0f, 0.0f, 1.0f, "IO", 9, &e.doc));
        pSection->SetMode(2);
        if (nTurnTo >= 0)
            pSection->SetDirection(nTurnTo);
        e.Queue({"DELIVER_BY_CASE_DESTINATION, IO, P1, 0, 0"});
        e.Step();
        EXPECT_EQ(e.pWorker->GetResearchParam().m_strSide, nTurnTo < 0 ? "OUTPOS" : "INPOS");
    }
    // A pick of missing pieces also takes a section working as input from its input side, and
    // does so whatever its Form.
    for (const SSide& c : {SSide{0, -1, 0, "INPOS"}, SSide{0, -1, 5, "INPOS"},
                           SSide{1, -1, 5, "OUTPOS"}, SSide{2, 0, 5, "INPOS"}})
    {
        SHandling e;
        auto* pSection = e.Add(new CGLIOSection2(2.0f, 0.0f, 1.0f, "IO", 9, &e.doc));
        pSection->SetForm(c.nForm);
        pSection->SetMode(c.nMode);
        if (c.nTurnTo >= 0)
            pSection->SetDirection(c.nTurnTo);
        e.Queue({"PICKUP_MISSING_BY_DESTINATION_BARCODE, IO, 0, F1, 0, D1, BARA"});
        e.Step();
        EXPECT_EQ(e.pWorker->GetResearchParam().m_strSide, c.pszSide)
            << "missing pick: mode " << c.nMode << ", form " << c.nForm;
    }
}

// From child level 1 the pallet of loose goods of the line's barcode on the device gives a
// carton with BaraCount pieces of the product, which joins the worker's carried loads; the
// pallet keeps the rest. A model saved while the worker walks there does the same once reopened.
TEST(WorkerPickup, AProductCodePickFromAPalletOfLooseGoodsTakesTheCountAskedFor)
{
    for (const bool bSaved : {false, true})
    {
        SCOPED_TRACE(bSaved ? "saved on the way" : "unsaved");
        SHandling e;
        CGLConveyer* pA = e.Conveyor("A", 2.0f);
        auto* pPallet = e.Add(new CGLPalletOfBara(0, 0, 0, "PALLET", 50, &e.doc, nullptr));
        pPallet->SetBarCode("PB1");
        SHandling::Put(pA, pPallet);
        ASSERT_EQ(pPallet->AddBox(e.Carton("PIECES", "C1", 10)), 1);
        e.Queue({"PICKUP_CONTENTS_BY_SYOUHIN_CODE, A, PB1, P, 3, 1, 0"});
        e.Step();
        ASSERT_EQ(e.pWorker->GetState(), W::ILM_STATE_WALK);
        CQoremuDoc again;
        W* pWorker = bSaved ? SaveAndReopen(e, again) : e.pWorker;
        ASSERT_NE(pWorker, nullptr);
        for (int i = 0; i < 300 && pWorker->GetState() != W::ILM_STATE_IDLE; ++i)
            pWorker->TransferStep(0.1f, 0, nullptr);
        ASSERT_EQ(pWorker->GetState(), W::ILM_STATE_IDLE);
        ASSERT_EQ(pWorker->GetWorkList().size(), 1u);
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pWorker->GetWorkList()[0]);
        ASSERT_NE(pCarton, nullptr);
        EXPECT_EQ(pCarton->CountProduct("P", ""), 3);
        auto* pLeft = dynamic_cast<CGLPalletOfBara*>(
            (bSaved ? static_cast<CQoremuDoc&>(again) : e.doc).FindElementByName("PALLET"));
        ASSERT_NE(pLeft, nullptr);
        EXPECT_EQ(pLeft->CountProduct("P", ""), 7);
    }
}

// A pick by product code at an IO section waits, turned toward the section, until the section
// holds the pallet the line names and hands its loads over; it does not go on to a pick that
// finds nothing. A line that names no pallet takes whatever the section holds.
TEST(WorkerPickup, AProductCodePickAtAnIOSectionWaitsForItsPallet)
{
    struct SCase
    {
        const char* pszPallet; // FromPalletID of the line
        const char* pszOther;  // a pallet that comes first
        bool bOtherWillDo;     // the line goes on at the first pallet
    };
    for (const SCase& c : {SCase{"F1", "OTHER", false}, SCase{"", "OTHER", true}})
    {
        SCOPED_TRACE(c.pszPallet);
        SHandling e;
        W& w = *e.pWorker;
        auto* pSection = e.Add(new CGLIOSection2(2.0f, 0.0f, 1.0f, "IO", 9, &e.doc));
        pSection->SetMode(1);
        e.Queue({std::string("PICKUP_BY_SYOUHIN_CODE, IO, BARA, ") + c.pszPallet +
                 ", D, DP, P, 0, 1, 0, 0"});
        ASSERT_TRUE(e.RunUntil([&] { return w.GetState() == W::ILM_STATE_TURN; }));
        for (int i = 0; i < 50; ++i)
            ASSERT_NO_THROW(e.Step());
        EXPECT_EQ(w.GetState(), W::ILM_STATE_TURN) << "an empty section is waited for";

        SHandling::Put(pSection, e.Box("PALLET1", c.pszOther));
        bool bStopped = false;
        try
        {
            for (int i = 0; i < 5; ++i)
                e.Step();
        }
        catch (const SIM_ERR&)
        {
            bStopped = true; // the pick itself may find no product on the pallet
        }
        if (c.bOtherWillDo)
        {
            EXPECT_TRUE(bStopped || w.GetState() != W::ILM_STATE_TURN);
            continue;
        }
        ASSERT_FALSE(bStopped);
        EXPECT_EQ(w.GetState(), W::ILM_STATE_TURN) << "another pallet is not the line's";
        SHandling::Put(pSection, e.Box("PALLET2", c.pszPallet));
        try
        {
            for (int i = 0; i < 5; ++i)
                e.Step();
        }
        catch (const SIM_ERR&)
        {
            bStopped = true;
        }
        EXPECT_TRUE(bStopped || w.GetState() != W::ILM_STATE_TURN) << "its own pallet is";
    }
}

// The arrival record of a pick by product code at an IO section is written when the worker gets
// to work there, once the section hands over the pallet; not while it stands waiting for it.
TEST(WorkerPickup, AnIOSectionPickLogsItsArrivalWhenThePalletIsThere)
{
    SHandling e;
    W& w = *e.pWorker;
    auto* pSection = e.Add(new CGLIOSection2(2.0f, 0.0f, 1.0f, "IO", 9, &e.doc));
    pSection->SetMode(1);
    e.Queue({"SET_LOG_AT_START_AND_ARRIVED, 1, a, 2, b",
             "PICKUP_BY_SYOUHIN_CODE, IO, BARA, F1, D, DP, P, 0, 1, 0, 0"});
    auto arrivals = [&e]
    {
        return std::count_if(e.doc.m_EventLog.begin(), e.doc.m_EventLog.end(),
                             [](const auto& r) { return r.second.rfind("2,b,JM", 0) == 0; });
    };
    ASSERT_TRUE(e.RunUntil([&] { return w.GetState() == W::ILM_STATE_TURN; }));
    for (int i = 0; i < 20; ++i)
        e.Step();
    ASSERT_EQ(w.GetState(), W::ILM_STATE_TURN);
    EXPECT_EQ(arrivals(), 0) << "the worker has not got to work yet";

    SHandling::Put(pSection, e.Box("PALLET1", "F1"));
    try
    {
        for (int i = 0; i < 5; ++i)
            e.Step();
    }
    catch (const SIM_ERR&)
    {
        // the pick itself may find no product on the pallet
    }
    EXPECT_EQ(arrivals(), 1);
}

TEST(WorkerPickup, LifterFloorsAreReadFromTheirFText)
{
    SHandling e;
    e.Conveyor("A", 2.0f);
    EXPECT_TRUE(Fails(e, {"PICKUP_FROM_LIFTER, A, 1F"})) << "not a lifter";

    auto lifter = [](SHandling& s)
    {
        auto* p = new CGLLifter;
        p->m_strName = "LIFT";
        s.Add(p);
        p->SetPosition(2.0f, 0.0f, 1.0f);
        p->CreateIOPoints();
        return p;
    };
    {
        SHandling s;
        W& w = *s.pWorker;
        CGLLifter* pLifter = lifter(s);
        CGLBox* pBox = s.Box("BOX", "B");
        ASSERT_EQ(pLifter->PutLoadOnPlatform(pBox, 1, 0), 1);
        s.Arrive("PICKUP_FROM_LIFTER", pLifter);
        // Any number before the "F" names a floor; the lifter has no load at these, so the
        // worker tries again rather than stopping the run.
        for (const char* pszFloor : {"2F", "0F", "-1F"})
        {
            w.SetStatusText(W::TEXT_FLOOR, pszFloor);
            EXPECT_NO_THROW(s.Step()) << pszFloor;
            EXPECT_EQ(w.GetState(), W::ILM_STATE_ARRIVED) << "no load at floor " << pszFloor;
        }
        w.SetStatusText(W::TEXT_FLOOR, "1F");
        s.Step();
        ASSERT_EQ(w.GetWorkList().size(), 1u);
        EXPECT_EQ(w.GetWorkList()[0], pBox);
        EXPECT_EQ(pLifter->GetHeldObject1(), nullptr);
    }
    {
        SHandling s;
        CGLLifter* pLifter = lifter(s);
        ASSERT_EQ(pLifter->PutLoadOnPlatform(s.Box("BOX", "B"), 1, 0), 1);
        s.Arrive("PICKUP_FROM_LIFTER", pLifter);
        s.pWorker->SetStatusText(W::TEXT_FLOOR, "1");
        EXPECT_THROW(s.Step(), SIM_ERR);
        EXPECT_NE(pLifter->GetHeldObject1(), nullptr) << "nothing taken";
    }
}

// A lifter line names its floor as "3F": the worker takes the load standing on the platform at
// floor 3; a floor text without its "F" stops the line and leaves the load where it is.
TEST(WorkerPickup, ALifterLineTakesTheLoadAtTheFloorItsTextNames)
{
    for (const char* pszFloor : {"3F", "3"})
    {
        SHandling s;
        W& w = *s.pWorker;
        auto* pLifter = new CGLLifter;
        pLifter->m_strName = "LIFT";
        s.Add(pLifter);
        pLifter->SetPosition(2.0f, 0.0f, 1.0f);
        pLifter->CreateIOPoints();
        ASSERT_EQ(pLifter->RequestFloor(3), 1);
        for (int i = 0; i < 2000 && pLifter->GetCurrentFloor() != 3; ++i)
            pLifter->TransferStep(0.1f, 0, nullptr);
        ASSERT_EQ(pLifter->GetCurrentFloor(), 3);
        CGLBox* pBox = s.Box("BOX", "B");
        ASSERT_EQ(pLifter->PutLoadOnPlatform(pBox, 3, 0), 1);
        const std::string strLine = std::string("PICKUP_FROM_LIFTER, LIFT, ") + pszFloor;
        if (std::string(pszFloor) == "3F")
        {
            s.Queue({strLine});
            ASSERT_TRUE(s.RunToIdle()) << strLine;
            ASSERT_EQ(w.GetWorkList().size(), 1u) << strLine;
            EXPECT_EQ(w.GetWorkList()[0], pBox);
            EXPECT_EQ(pLifter->GetHeldObject1(), nullptr);
        }
        else
        {
            EXPECT_TRUE(Fails(s, {strLine})) << strLine;
            EXPECT_EQ(pLifter->GetHeldObject1(), pBox) << "nothing taken";
            EXPECT_TRUE(w.GetWorkList().empty());
        }
    }
}

// A load off the lifter's pallet that the carrier in hand refuses goes back onto that pallet
// (not onto the occupied platform, which would refuse it and lose it); the line stops.
TEST(WorkerPickup, ALoadOffTheLiftersPalletTheCarrierRefusesGoesBackOntoThePallet)
{
    SHandling e;
    W& w = *e.pWorker;
    auto* pLifter = new CGLLifter;
    pLifter->m_strName = "LIFT";
    e.Add(pLifter);
    pLifter->SetPosition(2.0f, 0.0f, 1.0f);
    pLifter->CreateIOPoints();
    auto* pPallet = e.Add(new CGLPallet(0.0f, 0.0f, 0.0f, "PAL", 60, &e.doc, nullptr));
    CGLBox* pItem = e.Box("ITEM", "I1");
    ASSERT_EQ(pPallet->AddBox(pItem), 1);
    ASSERT_EQ(pLifter->PutLoadOnPlatform(pPallet, 1, 0), 1);
    CSinkDevice* pCart = e.Sink("CART", 0.0f);
    pCart->m_bRefuse = true;
    w.GiveLoad(pCart, 1);
    e.Arrive("PICKUP_FROM_PALLET_ON_LIFTER", pLifter);
    w.SetStatusText(W::TEXT_FLOOR, "1F");
    EXPECT_THROW(e.Step(), SIM_ERR);
    const CElementList& onPallet = pPallet->GetWorkList();
    EXPECT_NE(std::find(onPallet.begin(), onPallet.end(), pItem), onPallet.end());
    EXPECT_EQ(pItem->GetParentDevice(), pPallet);
    EXPECT_EQ(pLifter->GetHeldObject1(), pPallet);
    EXPECT_EQ(w.GetHeldLoad(), pCart);
    EXPECT_TRUE(w.GetWorkList().empty());
}

TEST(WorkerPickup, AllContentsOfAChildInsideTheParentAndTheEmptiedChildGoesBack)
{
    SHandling e;
    W& w = *e.pWorker;
    CSinkDevice* pBelt = e.Sink("BELT", 2.0f);
    CGLBox* pParent = e.Box("PARENT", "PAR");
    CGLBox* pChild = e.Box("CHILD", "C");
    SHandling::Put(pBelt, pParent);
    SHandling::Put(pParent, pChild);
    SHandling::Put(pChild, e.Box("ONE", "I1"));
    SHandling::Put(pChild, e.Box("TWO", "I2"));
    e.Arrive("PICKUP_CONTENTS_ALL_TO_CHILD_BY_BARCODE2", pBelt);
    w.SetStatusText(53, "PAR");
    w.SetStatusText(52, "C");
    e.Step();
    ASSERT_EQ(w.GetWorkList().size(), 2u);
    EXPECT_EQ(w.GetWorkList()[0]->GetBarCode(), "I1");
    EXPECT_EQ(w.GetWorkList()[1]->GetBarCode(), "I2");
    EXPECT_EQ(pBelt->m_Received, (Texts{"C"})) << "the emptied child is handed to the device";
    EXPECT_TRUE(pParent->GetWorkList().empty());
    EXPECT_NE(w.GetState(), W::ILM_STATE_ARRIVED);
}

// A device that does not take the emptied child back keeps the worker there: the child waits in
// its parent, and the worker hands it over once the device takes it.
TEST(WorkerPickup, AnEmptiedChildTheDeviceRefusesIsHandedOverOnALaterSubStep)
{
    SHandling e;
    W& w = *e.pWorker;
    CSinkDevice* pBelt = e.Sink("BELT", 2.0f);
    CGLBox* pParent = e.Box("PARENT", "PAR");
    CGLBox* pChild = e.Box("CHILD", "C");
    SHandling::Put(pBelt, pParent);
    SHandling::Put(pParent, pChild);
    SHandling::Put(pChild, e.Box("ONE", "I1"));
    SHandling::Put(pChild, e.Box("TWO", "I2"));
    pBelt->m_bRefuse = true;
    e.Arrive("PICKUP_CONTENTS_ALL_TO_CHILD_BY_BARCODE2", pBelt);
    w.SetStatusText(53, "PAR");
    w.SetStatusText(52, "C");
    for (int i = 0; i < 3; ++i)
        e.Step();
    EXPECT_EQ(w.GetWorkList().size(), 2u);
    EXPECT_EQ(w.GetState(), W::ILM_STATE_ARRIVED) << "the child is still to be handed over";
    EXPECT_EQ(pParent->GetWorkList(), CElementList{pChild});
    pBelt->m_bRefuse = false;
    e.Step();
    EXPECT_EQ(pBelt->m_Received, (Texts{"C"}));
    EXPECT_TRUE(pParent->GetWorkList().empty());
    EXPECT_NE(w.GetState(), W::ILM_STATE_ARRIVED);
    EXPECT_EQ(w.GetWorkList().size(), 2u);
}

// The container of an all-contents pick-up is an entry of the device's list: an empty Barcode
// names the first entry, and a load the device only holds in hand is no entry.
TEST(WorkerPickup, AllContentsComeOutOfAnEntryOfTheDevicesList)
{
    {
        SHandling e;
        CSinkDevice* pBelt = e.Sink("BELT", 2.0f);
        CGLBox* pFirst = e.Box("FIRST", "PAL1");
        SHandling::Put(pBelt, pFirst);
        SHandling::Put(pBelt, e.Box("SECOND", "PAL2"));
        SHandling::Put(pFirst, e.Box("ONE", "I1"));
        SHandling::Put(pFirst, e.Box("TWO", "I2"));
        e.Queue({"PICKUP_CONTENTS_ALL_TO_CHILD_BY_BARCODE, BELT, "});
        ASSERT_TRUE(e.RunToIdle());
        Texts taken;
        for (CGLElement* p : e.pWorker->GetWorkList())
            taken.push_back(p->GetBarCode());
        EXPECT_EQ(taken, (Texts{"I1", "I2"}));
        EXPECT_TRUE(pFirst->GetWorkList().empty());
        EXPECT_EQ(pBelt->GetWorkList().size(), 2u) << "the emptied entry stays on the device";
    }
    {
        SHandling e;
        CSinkDevice* pBelt = e.Sink("BELT", 2.0f);
        CGLBox* pHeld = e.Box("HELD", "PAL1");
        SHandling::Put(pHeld, e.Box("ONE", "I1"));
        pBelt->SetHeldObject1(pHeld);
        pHeld->SetParentDevice(pBelt);
        EXPECT_TRUE(Fails(e, {"PICKUP_CONTENTS_ALL_TO_CHILD_BY_BARCODE, BELT, PAL1"}));
        EXPECT_EQ(pHeld->GetWorkList().size(), 1u);
        EXPECT_TRUE(e.pWorker->GetWorkList().empty());
        pBelt->SetHeldObject1(nullptr);
    }
}

TEST(WorkerDelivery, DeliverChildMovesOneLoadOfTheBarcodeAndDeliverChildrenEveryOne)
{
    for (const auto& [pszKeyword, received] :
         {std::pair{"DELIVER_CHILD", Texts{"X"}}, std::pair{"DELIVER_CHILDREN", Texts{"X", "X"}}})
    {
        SHandling e;
        W& w = *e.pWorker;
        CSinkDevice* pBelt = e.Sink("BELT", 2.0f);
        for (const char* pszCode : {"X", "Y", "X"})
            w.AddBox(e.Box(pszCode, pszCode));
        e.Arrive(pszKeyword, pBelt);
        w.SetFromChildLevel(0);
        w.SetToChildLevel(0);
        w.SetStatusText(52, "X");
        e.Step();
        EXPECT_EQ(pBelt->m_Received, received) << pszKeyword;
        EXPECT_EQ(w.GetWorkList().size(), 3u - received.size()) << pszKeyword;
        // The loads left stand from the floor up, and the next one goes on top of them.
        float fHeight = 0.0f;
        for (CGLElement* p : w.GetWorkList())
        {
            EXPECT_FLOAT_EQ(p->GetPositionZ(), fHeight) << pszKeyword;
            fHeight += p->GetHeight();
        }
        EXPECT_FLOAT_EQ(w.GetCarriedStackHeight(), fHeight) << pszKeyword;
    }
    // The children go while the receiver takes them: one taken, the next waits for room (one
    // load a sub-step) and is then refused, and the command is over with that child carried.
    SHandling e;
    W& w = *e.pWorker;
    CSinkDevice* pBelt = e.Sink("BELT", 2.0f);
    pBelt->m_nPerStep = 1;
    for (const char* pszCode : {"X", "Y", "X"})
        w.AddBox(e.Box(pszCode, pszCode));
    e.Queue({"DELIVER_CHILDREN, BELT, , X, 0, , 0"});
    ASSERT_TRUE(e.RunUntil([&] { return !pBelt->m_Received.empty(); }));
    EXPECT_EQ(w.GetState(), W::ILM_STATE_ARRIVED) << "no room: the worker waits";
    pBelt->m_bRefuse = true;
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(pBelt->m_Received, Texts{"X"});
    ASSERT_EQ(w.GetWorkList().size(), 2u);
    EXPECT_EQ(w.GetWorkList().back()->GetBarCode(), "X");
}

TEST(WorkerLoads, FindWorkAndTakeCurrentWork)
{
    SHandling e;
    W& w = *e.pWorker;
    CGLBox* pHeld = e.Box("HELD", "H");
    CGLBox* pCarried = e.Box("CARRIED", "C");
    w.GiveLoad(pHeld, 1);
    w.GetWorkList().push_back(pCarried);
    EXPECT_EQ(w.FindWork(0, "X", 0, 0), &w);
    EXPECT_EQ(w.FindWork(1, "", 0, 0), pHeld);
    EXPECT_EQ(w.FindWork(1, "UNKMOWN", 0, 0), pHeld);
    EXPECT_EQ(w.FindWork(1, "UNKNOWN", 0, 0), nullptr);
    EXPECT_EQ(w.FindWork(1, "C", 0, 0), pCarried);
    EXPECT_EQ(w.TakeCurrentWork(), pHeld);
    EXPECT_EQ(w.GetHeldLoad(), nullptr);
    EXPECT_EQ(w.GetWorkList().size(), 1u);
    EXPECT_EQ(w.TakeCurrentWork(), pCarried);
    EXPECT_EQ(w.TakeCurrentWork(), nullptr);
}

TEST(WorkerDelivery, DeliverHandsOneCarriedLoadPerSubStep)
{
    SHandling e;
    W& w = *e.pWorker;
    CSinkDevice* pB = e.Sink("B", 2.0f);
    for (const char* psz : {"L1", "L2", "L3"})
        w.AddBox(e.Box(psz, psz));
    EXPECT_GT(w.GetCarriedStackHeight(), 0.0f);
    e.Queue({"DELIVER, B"});
    ASSERT_TRUE(e.RunUntil([&] { return w.GetState() == W::ILM_STATE_ARRIVED; }));
    for (std::size_t n : {1u, 2u})
    {
        EXPECT_EQ(pB->m_Received.size(), n);
        e.Step();
    }
    EXPECT_EQ(pB->m_Received, (Texts{"L1", "L2", "L3"}));
    EXPECT_TRUE(w.GetWorkList().empty());
    EXPECT_EQ(w.GetCarriedStackHeight(), 0.0f);
    EXPECT_NE(w.GetState(), W::ILM_STATE_ARRIVED);

    // Without a target the command is over at once; the timed unload has its own arrival.
    e.Arrive("DELIVER", nullptr);
    e.Step();
    EXPECT_NE(e.pWorker->GetState(), W::ILM_STATE_ARRIVED);
    EXPECT_NE(W::FindArrivalHandler("UNLOAD_WITH_TIME_LOG"), W::FindArrivalHandler("DELIVER"));
    EXPECT_EQ(W::FindArrivalHandler("UNLOAD_WITH_TIME_LOG"),
              W::FindArrivalHandler("UNLOAD_SP_WITH_TIME_LOG"));
}

// The timed unloads run the unload of the load in hand, not DELIVER's arrival: a device that
// refuses the load stops the run with the 615 box, where DELIVER keeps the load and waits; a
// device that takes it ends both.
TEST(WorkerDelivery, TheTimedUnloadsStopWhereDeliverWaits)
{
    for (const char* pszLine : {"UNLOAD_WITH_TIME_LOG, B, , 0, 5, M",
                                "UNLOAD_SP_WITH_TIME_LOG, B, , 0, 5, M", "DELIVER, B"})
    {
        SCOPED_TRACE(pszLine);
        const bool bDeliver = std::string(pszLine).starts_with("DELIVER");
        SHandling e;
        W& w = *e.pWorker;
        CSinkDevice* pB = e.Sink("B", 5.0f);
        pB->m_bRefuse = true;
        w.GiveLoad(e.Box("HELD", "H"), 1);
        EXPECT_EQ(Fails(e, {pszLine}), !bDeliver);
        if (!bDeliver)
            continue;
        EXPECT_NE(w.GetHeldLoad(), nullptr);
        EXPECT_EQ(w.GetState(), W::ILM_STATE_ARRIVED);
        pB->m_bRefuse = false;
        ASSERT_TRUE(e.RunToIdle());
        EXPECT_EQ(pB->m_Received, Texts{"H"});
    }
}

// The barcode deliveries from the carried loads: a pass offers every load in order and a
// refused one goes to the back, the worker waiting for the rest; the contents delivery hands
// over the head load only and is done with it.
TEST(WorkerDelivery, BarcodeDeliveriesFromTheCarriedLoads)
{
    struct SCase
    {
        const char* pszLine;
        Texts received;
        Texts kept;
    };
    const SCase cases[] = {
        {"DELIVER_BY_BARCODE, B, X", {"A", "C", "B"}, {}},
        {"DELIVER_CONTENTS_BY_CONTENTS_BARCODE, B, X", {"A"}, {"B", "C"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszLine);
        SHandling e;
        W& w = *e.pWorker;
        CSinkDevice* pB = e.Sink("B", 2.0f);
        pB->m_nPerStep = 1; // one load a sub-step: the second of a pass is refused
        for (const char* psz : {"A", "B", "C"})
            w.AddBox(e.Box(psz, psz));
        e.Queue({c.pszLine});
        ASSERT_TRUE(e.RunToIdle());
        EXPECT_EQ(pB->m_Received, c.received);
        Texts kept;
        for (CGLElement* p : w.GetWorkList())
            kept.push_back(p->GetBarCode());
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(w.GetCarriedStackHeight() == 0.0f, c.kept.empty());
    }
}

// The timed forms of LOAD, DELIVER and UNLOAD take the time and the log texts after their
// device and Reverse, as the job texts of the managers write them: the line of a job arms the
// work timer and writes its log line.
TEST(WorkerDelivery, TimedLoadDeliverAndUnloadLinesOfAJobTakeTheirTimeAndLog)
{
    struct SCase
    {
        const char* pszLine;
        int nTimerKind;
        int nSlot;
        const char* pszLog;
    };
    for (const SCase& c : {
             SCase{"LOAD_WITH_TIME_LOG,A,FALSE,2.5,7,MES", 1, 37, "7,MES,JM,A"},
             SCase{"DELIVER_WITH_TIME_LOG,A,FALSE,2.5,8-2,DELIVER_ORICON", 2, 36,
                   "8-2,DELIVER_ORICON,JM,A"},
             SCase{"UNLOAD_WITH_TIME_LOG,A,FALSE,2.5,8-2,DELIVER_CART", 2, 36,
                   "8-2,DELIVER_CART,JM,A,HELD"},
         })
    {
        SCOPED_TRACE(c.pszLine);
        SHandling e;
        W& w = *e.pWorker;
        e.Conveyor("A", 2.0f);
        if (c.nTimerKind == 2)
            w.GiveLoad(e.Box("HELD", "H"), 1);
        auto* pManager = e.Add(new CGLJobManager);
        pManager->m_strName = "JM";
        pManager->InitializeElement();
        pManager->GetCommandList(1)->assign({c.pszLine});
        ASSERT_TRUE(pManager->BuildWorkerJob(&w, "", "", 1));
        ASSERT_TRUE(e.RunUntil([&] { return w.GetState() == W::ILM_STATE_WALK; }));
        EXPECT_TRUE(w.IsWorkTimerKind(c.nTimerKind));
        EXPECT_EQ(w.GetStatusText(c.nSlot), c.pszLog);
    }
}

// A negative Time (a computed variable) in a timed line is no time at the device, before the
// work or after it: the job takes as long as with a Time of 0, and the wait behind it its own
// three seconds.
TEST(WorkerDelivery, ANegativeTimeOfATimedLineTakesNoTimeAndGivesNoneAway)
{
    for (const char* pszLine : {"DELIVER_WITH_TIME_LOG,B,FALSE,%s,8-2,M",
                                "PICKUP_BY_BARCODE_WITH_TIME_LOG,A,B1,,%s,7,MES"})
    {
        int anSteps[2] = {};
        for (int k = 0; k < 2; ++k)
        {
            const char* pszTime = k == 0 ? "0" : "-5";
            SCOPED_TRACE(testing::Message() << pszLine << " with " << pszTime);
            SHandling e;
            W& w = *e.pWorker;
            w.SetForm(1); // a form that spends its handling time
            w.ResetForRun();
            CSinkDevice* pB = e.Sink("B", 2.0f);
            CGLConveyer* pA = e.Conveyor("A", 2.0f);
            SHandling::Put(pA, e.Box("BOX", "B1"));
            const bool bDeliver = std::string(pszLine).starts_with("DELIVER");
            if (bDeliver)
                w.GiveLoad(e.Box("HELD", "H"), 1);
            char szLine[80];
            std::snprintf(szLine, sizeof szLine, pszLine, pszTime);
            e.Queue({szLine, "WAIT, 3"});
            while (!e.Idle() && anSteps[k] < 300)
            {
                e.Step();
                ++anSteps[k];
            }
            ASSERT_TRUE(e.Idle());
            EXPECT_EQ(pB->m_Received, bDeliver ? Texts{"H"} : Texts{});
            EXPECT_EQ(pA->GetWorkList().empty(), !bDeliver);
        }
        EXPECT_EQ(anSteps[1], anSteps[0]) << pszLine;
    }
}

// The walking figures (Forms 0, 20 and 21) spend no handling time: their timed delivery takes
// as long as the one with a Time of 0. Another form spends the line's 3 s at the device.
TEST(WorkerDelivery, TheWalkingFiguresSpendNoHandlingTime)
{
    for (const int nForm : {0, 20, 21, 1})
    {
        SCOPED_TRACE(nForm);
        int anSteps[2] = {};
        for (int k = 0; k < 2; ++k)
        {
            SHandling e;
            W& w = *e.pWorker;
            w.SetForm(nForm);
            w.ResetForRun();
            CSinkDevice* pB = e.Sink("B", 2.0f);
            w.GiveLoad(e.Box("HELD", "H"), 1);
            e.Queue({k == 0 ? "DELIVER_WITH_TIME_LOG,B,FALSE,0,8,M"
                            : "DELIVER_WITH_TIME_LOG,B,FALSE,3,8,M"});
            while (!e.Idle() && anSteps[k] < 300)
            {
                e.Step();
                ++anSteps[k];
            }
            ASSERT_TRUE(e.Idle());
            EXPECT_EQ(pB->m_Received, Texts{"H"});
        }
        EXPECT_EQ(anSteps[1] - anSteps[0], nForm == 1 ? 30 : 0);
    }
}

// A delivery's 2 s are spent before the load goes onto the device; counted as pickup handling
// (SET_LOG_TYPE, PICKUP) they are spent after it, and the line takes as long either way.
TEST(WorkerDelivery, ALogTypeOfPickupMovesTheTimeOfADeliveryAfterTheWork)
{
    int anDelivered[2] = {}, anIdle[2] = {};
    for (const bool bPickupType : {false, true})
    {
        SCOPED_TRACE(bPickupType);
        SHandling e;
        W& w = *e.pWorker;
        w.SetForm(1); // a form that spends its handling time
        w.ResetForRun();
        CSinkDevice* pB = e.Sink("B", 2.0f);
        w.GiveLoad(e.Box("HELD", "H"), 1);
        if (bPickupType)
            e.Queue({"SET_LOG_TYPE, PICKUP"});
        e.Queue({"DELIVER_WITH_TIME_LOG,B,FALSE,2,8-2,M"});
        int nSteps = 0;
        while (!e.Idle() && nSteps < 300)
        {
            e.Step();
            ++nSteps;
            if (anDelivered[bPickupType] == 0 && !pB->m_Received.empty())
                anDelivered[bPickupType] = nSteps;
        }
        ASSERT_TRUE(e.Idle());
        EXPECT_EQ(pB->m_Received, Texts{"H"});
        anIdle[bPickupType] = nSteps;
    }
    EXPECT_NEAR((anDelivered[0] - anDelivered[1]) * 0.1, 2.0, 0.15) << "delivered 2 s earlier";
    EXPECT_NEAR(anIdle[1], anIdle[0], 1);
}

TEST(WorkerDelivery, LooseGoodsGoInUnitsNamedAfterTheCarton)
{
    struct SCase
    {
        int nPieces;
        Texts received;
        std::vector<int> quantities;
    };
    const SCase cases[] = {
        {10, {"C_D1", "C_D2", "C_D3"}, {4, 4, 2}},
        {3, {"C"}, {3}},
    };
    for (const SCase& c : cases)
    {
        SHandling e;
        W& w = *e.pWorker;
        CSinkDevice* pB = e.Sink("B", 2.0f);
        CGLBoxOfCarton* pCarton = e.Carton("CARTON", "C", c.nPieces);
        w.AddBox(pCarton);
        e.Queue({"DELIVER_BARA, B, 4"});
        ASSERT_TRUE(e.RunToIdle()) << c.nPieces;
        EXPECT_EQ(pB->m_Received, c.received);
        ASSERT_EQ(pB->GetWorkList().size(), c.quantities.size());
        for (std::size_t i = 0; i < c.quantities.size(); ++i)
            EXPECT_EQ(static_cast<CGLBoxOfCarton*>(pB->GetWorkList()[i])->GetQuantity(),
                      c.quantities[i]);
        EXPECT_EQ(pB->GetWorkList().back(), pCarton) << "the last unit is the carton itself";
        EXPECT_TRUE(w.GetWorkList().empty());
    }
    SHandling e;
    e.Sink("B", 2.0f);
    EXPECT_TRUE(Fails(e, {"DELIVER_BARA, B, 0"}));
}

// A worker that spends handling times spends the line's time again before every further unit.
TEST(WorkerDelivery, LooseGoodsWithATimeLogSpendTheTimeBeforeEveryUnit)
{
    SHandling e;
    W& w = *e.pWorker;
    w.SetForm(1);
    CSinkDevice* pB = e.Sink("B", 2.0f);
    w.AddBox(e.Carton("CARTON", "C", 10));
    e.Queue({"DELIVER_BARA_WITH_TIME_LOG, B, 4, , 1"});
    std::vector<int> arrivals; // the sub-step at which each unit reached the device
    for (int i = 0; i < 200 && arrivals.size() < 3; ++i)
    {
        e.Step();
        if (pB->GetWorkList().size() > arrivals.size())
            arrivals.push_back(i);
    }
    ASSERT_EQ(arrivals.size(), 3u);
    EXPECT_EQ(pB->m_Received, (Texts{"C_D1", "C_D2", "C_D3"}));
    for (std::size_t i = 1; i < arrivals.size(); ++i)
        EXPECT_NEAR((arrivals[i] - arrivals[i - 1]) * 0.1, 1.0, 0.15) << i;
}

// Lines that give no barcode log an empty barcode field, whatever barcode an earlier line used.
TEST(WorkerDelivery, DeliveriesWithoutABarcodeLogAnEmptyBarcodeAfterABarcodeLine)
{
    for (const char* pszLine : {"DELIVER_BARA_WITH_TIME_LOG, B, 4, , 1, 5, M",
                                "DELIVER_CONTENTS_ALL_OF_CHILD_WITH_TIME_LOG, B, , 1, 5, M"})
    {
        SCOPED_TRACE(pszLine);
        SHandling e;
        W& w = *e.pWorker;
        // The first line puts a load into the container X that conveyor B carries.
        CGLConveyer* pB = e.Conveyor("B", 2.0f);
        CSinkDevice* pContainer = e.Sink("CONTAINER", 0.0f);
        pContainer->SetBarCode("X");
        SHandling::Put(pB, pContainer);
        w.GiveLoad(e.Box("LOAD", "L"), 1);
        e.Queue({"DELIVER_BY_BARCODE_WITH_TIME_LOG, B, X, , 1, 4, M"});
        e.Step();
        EXPECT_EQ(w.GetStatusText(36), "4,M,JM,B,X");
        ASSERT_TRUE(e.RunToIdle());
        e.Queue({pszLine});
        e.Step();
        EXPECT_EQ(w.GetStatusText(36), "5,M,JM,B,");
    }
}

TEST(WorkerDelivery, AllContentsOfAPalletGoPieceByPiece)
{
    for (int nPerStep : {1000, 1})
    {
        SHandling e;
        W& w = *e.pWorker;
        CSinkDevice* pB = e.Sink("B", 2.0f);
        pB->m_nPerStep = nPerStep;
        auto* pPallet = e.Add(new CGLPalletOfBara(0, 0, 0, "PALLET", 50, &e.doc, nullptr));
        pPallet->SetBarCode("P");
        CGLBoxOfCarton* pCarton = e.Carton("CARTON", "", 3);
        SHandling::Put(pPallet, pCarton);
        SHandling::Put(pPallet, e.Box("ITEM", "IT"));
        w.GiveLoad(pPallet, 1);
        e.Arrive("DELIVER_CONTENTS_ALL_OF_CHILD", pB);
        int nSteps = 0;
        while (w.GetState() == W::ILM_STATE_ARRIVED && nSteps < 20)
        {
            e.Step();
            ++nSteps;
            if (nPerStep == 1 && nSteps == 1)
            {
                EXPECT_EQ(pCarton->GetQuantity(), 2) << "the carton waits with what is left";
            }
        }
        EXPECT_EQ(pB->m_Received, (Texts{"P_4", "P_3", "P_2", "IT"})) << nPerStep;
        EXPECT_EQ(nSteps, nPerStep == 1 ? 4 : 1);
        EXPECT_EQ(pB->GetWorkList()[2], pCarton);
        EXPECT_EQ(pCarton->GetQuantity(), 1);
        EXPECT_TRUE(pPallet->GetWorkList().empty());
    }
}

// A contents delivery leaves the loads the worker still carries standing from the floor up, so
// the next load goes on top of them: emptying the pallet in hand keeps a carried box, and the
// head of two carried boxes handed over by barcode leaves the other.
TEST(WorkerDelivery, ContentsDeliveriesLeaveTheLoadsStillCarriedStackedFromTheFloorUp)
{
    {
        SHandling e;
        W& w = *e.pWorker;
        CSinkDevice* pB = e.Sink("B", 2.0f);
        CGLBox* pKept = e.Box("KEPT", "K", 0.3f);
        w.AddBox(pKept);
        auto* pPallet = e.Add(new CGLPalletOfBara(0, 0, 0, "PALLET", 50, &e.doc, nullptr));
        pPallet->SetBarCode("P");
        SHandling::Put(pPallet, e.Box("ITEM", "IT"));
        w.GiveLoad(pPallet, 1);
        e.Arrive("DELIVER_CONTENTS_ALL_OF_CHILD", pB);
        e.Step();
        EXPECT_EQ(pB->m_Received, Texts{"IT"});
        EXPECT_NE(w.GetState(), W::ILM_STATE_ARRIVED);
        ASSERT_EQ(w.GetWorkList().size(), 1u);
        EXPECT_EQ(w.GetWorkList()[0], pKept);
        EXPECT_EQ(pKept->GetPositionZ(), 0.0f);
        EXPECT_EQ(w.GetCarriedStackHeight(), pKept->GetHeight());
    }
    {
        SHandling e;
        W& w = *e.pWorker;
        CSinkDevice* pD1 = e.Sink("D1", 2.0f);
        CSinkDevice* pD2 = e.Sink("D2", 4.0f);
        CGLBox* pFirst = e.Box("X1", "X1", 0.3f);
        CGLBox* pSecond = e.Box("X2", "X2", 0.3f);
        w.AddBox(pFirst);
        w.AddBox(pSecond);
        ASSERT_GT(pSecond->GetPositionZ(), 0.0f);
        e.Queue({"DELIVER_CONTENTS_BY_BARCODE, D1, D2, 0, X1"});
        ASSERT_TRUE(e.RunToIdle());
        EXPECT_EQ(pD1->m_Received.size() + pD2->m_Received.size(), 1u);
        ASSERT_EQ(w.GetWorkList().size(), 1u);
        EXPECT_EQ(w.GetWorkList()[0], pSecond);
        EXPECT_EQ(pSecond->GetPositionZ(), 0.0f);
        EXPECT_EQ(w.GetCarriedStackHeight(), pSecond->GetHeight());
    }
}

// A loose item is no piece of a carton: handing it over leaves the running number of the
// carton pieces after it where the pallet's piece count put it.
TEST(WorkerDelivery, AllContentsNumberCartonPiecesFromThePalletsCountPastLooseItems)
{
    SHandling e;
    W& w = *e.pWorker;
    CSinkDevice* pB = e.Sink("B", 2.0f);
    auto* pPallet = e.Add(new CGLPalletOfBara(0, 0, 0, "PALLET", 50, &e.doc, nullptr));
    pPallet->SetBarCode("P");
    SHandling::Put(pPallet, e.Box("ITEM", "IT"));
    SHandling::Put(pPallet, e.Carton("CARTON", "", 3));
    w.GiveLoad(pPallet, 1);
    e.Arrive("DELIVER_CONTENTS_ALL_OF_CHILD", pB);
    e.Step();
    EXPECT_EQ(pB->m_Received, (Texts{"IT", "P_4", "P_3", "P_2"}));
    EXPECT_TRUE(pPallet->GetWorkList().empty());
    EXPECT_NE(w.GetState(), W::ILM_STATE_ARRIVED);
}

// Cartons put on a pallet of loose goods go into its store, and they carry barcodes (a new
// carton's is "UnKnown"): emptying the pallet hands them over piece by piece all the same, then
// the loose item, and the worker leaves only once the pallet is empty, also when the receiver
// takes one piece per sub-step and the carton waits on the pallet with the pieces it has left.
TEST(WorkerDelivery, AllContentsOfAPalletIncludeTheCartonsItsStoreHoldsWithTheirBarcodes)
{
    for (int nPerStep : {1000, 1})
    {
        SCOPED_TRACE(nPerStep);
        SHandling e;
        W& w = *e.pWorker;
        CSinkDevice* pB = e.Sink("B", 2.0f);
        pB->m_nPerStep = nPerStep;
        auto* pPallet = e.Add(new CGLPalletOfBara(0, 0, 0, "PALLET", 50, &e.doc, nullptr));
        pPallet->SetBarCode("P");
        CGLBoxOfCarton* pThree = e.Carton("THREE", "C1", 3);
        CGLBoxOfCarton* pOne = e.Carton("ONE", "UnKnown", 1);
        pOne->SetProductCode("Q");
        ASSERT_EQ(pPallet->AddBox(pThree), 1);
        ASSERT_EQ(pPallet->AddBox(pOne), 1);
        ASSERT_EQ(pPallet->AddBox(e.Box("ITEM", "IT")), 1);
        ASSERT_EQ(pPallet->GetWorkList2().size(), 2u) << "the cartons are in the store";
        w.GiveLoad(pPallet, 1);
        e.Queue({"DELIVER_CONTENTS_ALL_OF_CHILD, B"});
        if (nPerStep == 1)
        {
            ASSERT_TRUE(e.RunUntil([&] { return pB->m_Received.size() == 1; }));
            EXPECT_EQ(w.GetState(), W::ILM_STATE_ARRIVED);
            EXPECT_EQ(pThree->GetQuantity(), 2);
            EXPECT_EQ(pThree->GetParentDevice(), pPallet) << "the carton waits on the pallet";
        }
        ASSERT_TRUE(e.RunToIdle());
        EXPECT_EQ(pB->m_Received, (Texts{"P_5", "P_4", "P_3", "P_2", "IT"}));
        EXPECT_EQ(pThree->GetBarCode(), "P_3");
        EXPECT_EQ(pThree->GetQuantity(), 1);
        EXPECT_EQ(pOne->GetBarCode(), "P_2");
        EXPECT_TRUE(pPallet->GetWorkList().empty());
        EXPECT_TRUE(pPallet->GetWorkList2().empty());
    }
}

// The lines that need a load in hand, a lifter, a named station or the two targets of a
// contents delivery fail at once without them; with them the worker sets off. The barcode
// unloads and contents deliveries go without approach or leave motion also untimed.
TEST(WorkerDelivery, LinesMissingWhatTheyNeedFailAtTheStart)
{
    struct SCase
    {
        const char* pszLine;
        bool bHeld; // a load in hand (marks "01": station 2 is still open)
        bool bFails;
        bool bNoMotions; // the approach and leave motions are cleared
    };
    const SCase cases[] = {
        {"UNLOAD_BY_BARCODE, B, X", false, true, false},
        {"UNLOAD_BY_BARCODE, B, X", true, false, true},
        {"UNLOAD_BY_BARCODE_WITH_TIME_LOG, B, X, , 2, 7, M", false, true, false},
        {"DELIVER_CONTENTS_BY_CONTENTS_BARCODE, B, X", false, false, true},
        {"UNLOAD_WITH_TIME_LOG, B, , 2, 7, M", false, true, false},
        {"UNLOAD_WITH_TIME_LOG, B, , 2, 7, M", true, false, true},
        {"UNLOAD_SP_WITH_TIME_LOG, B, , 2, 7, M", false, true, false},
        {"UNLOAD_SP_WITH_TIME_LOG, B, , 2, 7, M", true, true, false}, // no CONVEYER02
        {"PICKUP_FROM_PALLET, B, 2", false, true, false},
        {"DELIVER_TO_LIFTER, B, 1F, ", true, true, false},
        {"DELIVER_BARA, B, 0", true, true, false},
        {"DELIVER_CONTENTS_BY_BARCODE, B, NOWHERE, 0, X", true, true, false},
        {"DELIVER_CONTENTS_BY_BARCODE, B, , 0, X", true, true, false},
        {"DELIVER_CONTENTS_BY_BARCODE, B, B, 0, X", false, true, false}, // nothing carried
        {"DELIVER_CONTENTS_BY_BARCODE, B, B, 0, X", true, true, false},  // no such box
        {"RIDE_ON, B", true, true, false},
        {"RIDE_ON, B", false, false, false},
        {"REPORT_RETURN_HOME_POS, ", false, true, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszLine);
        SHandling e;
        W& w = *e.pWorker;
        e.Sink("B", 2.0f);
        if (c.bHeld)
        {
            CGLBox* pLoad = e.Box("LOAD", "L");
            pLoad->SetBranchCode("01");
            w.GiveLoad(pLoad, 1);
            w.SetJobArea("1");
        }
        if (c.bFails)
        {
            EXPECT_TRUE(Fails(e, {c.pszLine}));
            continue;
        }
        e.Queue({c.pszLine});
        e.Step();
        EXPECT_EQ(w.GetState(), W::ILM_STATE_WALK);
        if (c.bNoMotions)
        {
            EXPECT_EQ(w.GetStepFlags() & (W::STEP_FLAG_LEAVE | W::STEP_FLAG_APPROACH), 0);
        }
    }
}

TEST(WorkerDelivery, ContentsByBarcodeAndStationMarksChooseTheTarget)
{
    for (const char* pszMarks : {"0100", "0000"})
    {
        SHandling e;
        W& w = *e.pWorker;
        e.Sink("D1", 2.0f);
        e.Sink("D2", 4.0f);
        CGLBox* pItem = e.Box("ITEM", "IT");
        pItem->SetBranchCode(pszMarks);
        w.AddBox(pItem);
        e.Queue({"DELIVER_CONTENTS_BY_BARCODE, D1, D2, 0, IT"});
        e.Step();
        ASSERT_NE(w.GetTargetDevice(), nullptr);
        EXPECT_EQ(w.GetTargetDevice()->GetName(),
                  *pszMarks == '0' && pszMarks[1] == '1' ? "D1" : "D2");
        ASSERT_TRUE(e.RunToIdle());
        EXPECT_TRUE(w.GetWorkList().empty());
    }
    // Position 1 (job area 2) is cleared; the next open mark is station 3.
    SHandling e;
    W& w = *e.pWorker;
    e.Sink("DEV", 2.0f);
    CSinkDevice* pStation = e.Sink("CONVEYER03", 4.0f);
    CGLBox* pLoad = e.Box("LOAD", "L");
    pLoad->SetBranchCode("0110");
    w.GiveLoad(pLoad, 1);
    w.SetJobArea("2");
    e.Queue({"UNLOAD_SP_WITH_TIME_LOG, DEV, , 0, 5, M"});
    e.Step();
    EXPECT_EQ(pLoad->GetBranchCode(), "0010");
    EXPECT_EQ(w.GetTargetDevice(), pStation);
    EXPECT_EQ(w.GetStatusText(36), "5,M,JM,CONVEYER03,LOAD");
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(pStation->m_Received, Texts{"L"});
}

// From a load in hand, a pallet of loose goods or another carrier, DELIVER_CONTENTS_BY_BARCODE
// hands over the one item BoxID names, to Device while the item has a station open, else to
// Device2; the carrier and its other items stay in hand.
TEST(WorkerDelivery, AContentsDeliveryFromTheHandHandsOverTheNamedItemOnly)
{
    struct SCase
    {
        bool bPalletOfBara;
        const char* pszBoxID;
        const char* pszTarget;
        const char* pszKept;
    };
    const SCase cases[] = {{true, "BA", "D1", "BB"},
                           {true, "BB", "D2", "BA"},
                           {false, "BA", "D1", "BB"},
                           {false, "BB", "D2", "BA"}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.bPalletOfBara ? "pallet " : "box ") + c.pszBoxID);
        SHandling e;
        W& w = *e.pWorker;
        CSinkDevice* aTargets[] = {e.Sink("D1", 2.0f), e.Sink("D2", 4.0f)};
        CGLElement* pCarrier =
            c.bPalletOfBara ? static_cast<CGLElement*>(
                                  e.Add(new CGLPalletOfBara(0, 0, 0, "PB", 50, &e.doc, nullptr)))
                            : e.Box("CASE", "C", 0.3f);
        CGLBox* pOpen = e.Box("A", "BA");
        pOpen->SetBranchCode("0100");
        CGLBox* pDone = e.Box("B", "BB");
        pDone->SetBranchCode("0000");
        SHandling::Put(pCarrier, pOpen);
        SHandling::Put(pCarrier, pDone);
        w.GiveLoad(pCarrier, 1);
        e.Queue({std::string("DELIVER_CONTENTS_BY_BARCODE, D1, D2, 0, ") + c.pszBoxID});
        ASSERT_TRUE(e.RunToIdle());
        for (CSinkDevice* pTarget : aTargets)
        {
            EXPECT_EQ(pTarget->m_Received,
                      pTarget->GetName() == c.pszTarget ? Texts{c.pszBoxID} : Texts{})
                << pTarget->GetName();
        }
        EXPECT_EQ(w.GetHeldLoad(), pCarrier);
        ASSERT_EQ(pCarrier->GetWorkList().size(), 1u);
        EXPECT_EQ(pCarrier->GetWorkList()[0]->GetBarCode(), c.pszKept);
    }
}

// A folding container goes on to the conveyor of its next open station, the search wrapping to
// the stations before the job area's; a container with nothing left goes to Device, and a job
// area outside its marks names no station and fails the line.
TEST(WorkerDelivery, UnloadToStationFollowsTheContainersNextOpenMark)
{
    struct SCase
    {
        const char* pszJobArea;
        const char* pszMarks;
        const char* pszSecondMarks;
        const char* pszMarksAfter;
        const char* pszTarget; // "" when the line fails
    };
    const SCase cases[] = {
        {"3", "1010", "", "1000", "CONVEYER01"},
        {"1", "1000", "", "0000", "DEV"},
        {"2", "0110", "000", "0010", "DEV"},
        {"2", "0110", "", "0010", "CONVEYER03"},
        {"", "0110", "", "0110", ""},
        {"9", "0110", "", "0110", ""},
        {"1", "1", "01", "0", "DEV"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.pszJobArea) + " " + c.pszMarks + "/" + c.pszSecondMarks);
        SHandling e;
        W& w = *e.pWorker;
        e.Sink("DEV", 2.0f);
        for (const char* pszStation : {"CONVEYER01", "CONVEYER02", "CONVEYER03"})
            e.Sink(pszStation, 3.0f);
        auto* pContainer = e.Add(new CGLOricon(0, 0, 0, "O1", 51, &e.doc, nullptr));
        pContainer->SetBranchCode(c.pszMarks);
        pContainer->SetSecondBranchCode(c.pszSecondMarks);
        w.GiveLoad(pContainer, 1);
        w.SetJobArea(c.pszJobArea);
        const std::string strLine = "UNLOAD_SP_WITH_TIME_LOG, DEV, , 0, 5, M";
        if (*c.pszTarget == '\0')
        {
            EXPECT_TRUE(Fails(e, {strLine}));
            EXPECT_EQ(pContainer->GetBranchCode(), c.pszMarksAfter);
            continue;
        }
        e.Queue({strLine});
        e.Step();
        EXPECT_EQ(pContainer->GetBranchCode(), c.pszMarksAfter);
        ASSERT_NE(w.GetTargetDevice(), nullptr);
        EXPECT_EQ(w.GetTargetDevice()->GetName(), c.pszTarget);
        EXPECT_EQ(w.GetStatusText(36), std::string("5,M,JM,") + c.pszTarget + ",O1");
        ASSERT_TRUE(e.RunToIdle());
        EXPECT_EQ(w.GetHeldLoad(), nullptr);
    }
}

TEST(WorkerDelivery, DeliverChild2LogsTheDeviceLocationAndBothBarcodesAsTheLineGivesThem)
{
    for (const char* pszLocation : {"", "01-02-03"})
    {
        SHandling e;
        e.Sink("DEV", 2.0f);
        e.Queue({std::string("DELIVER_CHILD2_WITH_TIME_LOG, DEV, ") + pszLocation +
                 ", FROM, ITEM, 0, TO, 0, , FALSE, 0, 0, , 0, , , 3, 5, M"});
        e.Step();
        EXPECT_EQ(e.pWorker->GetStatusText(36),
                  std::string("5,M,JM,DEV,") + pszLocation + ",ITEM,FROM");
    }
}

TEST(WorkerDelivery, ALifterThatRefusesInterruptsTheJob)
{
    SHandling e;
    W& w = *e.pWorker;
    auto* pLifter = new CGLLifter;
    pLifter->m_strName = "LIFT";
    e.Add(pLifter);
    pLifter->SetPosition(2.0f, 0.0f, 1.0f);
    pLifter->CreateIOPoints();
    CGLBox* pLoad = e.Box("LOAD", "L");
    // Floor 1 takes the load in hand.
    w.GiveLoad(pLoad, 1);
    e.Arrive("DELIVER_TO_LIFTER", pLifter);
    w.SetStatusText(W::TEXT_FLOOR, "1F");
    e.Step();
    EXPECT_EQ(pLifter->GetHeldObject1(), pLoad);
    EXPECT_EQ(w.GetHeldLoad(), nullptr);
    // The platform is not at floor 2: the job is dropped and the manager told.
    struct CDesk : CGLConveyer
    {
        using CGLConveyer::CGLConveyer;
        void ReportReturnHome(CGLElement*) override { ++nReports; }
        int nReports = 0;
    };
    auto* pDesk = e.Add(new CDesk(9.0f, 0.0f, 0.0f, "DESK", 77, &e.doc));
    CGLBox* pSecond = e.Box("SECOND", "S");
    w.GiveLoad(pSecond, 1);
    e.Queue({"DO_ANOTHER_JOB_IF_INTERRUPTED, DESK, 100", "DELIVER_TO_LIFTER, LIFT, 2F, 0"});
    ASSERT_TRUE(e.RunUntil([&] { return pDesk->nReports > 0; }));
    EXPECT_EQ(w.GetHeldLoad(), nullptr);
    ASSERT_EQ(w.GetWorkContextCount(), 1u);
    EXPECT_EQ(w.GetTopWorkContext()->pHeld, pSecond) << "the load stays with the set-aside job";
}

// A job set aside at a lifter that had no load is still the worker's in a model saved meanwhile:
// reopened, the worker takes it up after the resume delay, with the load it carried and the
// job's lines still to run, as in the run never saved.
TEST(WorkerPickup, AJobSetAsideAtALifterIsTakenUpInTheModelSavedMeanwhile)
{
    SHandling e;
    W& w = *e.pWorker;
    auto* pLifter = new CGLLifter;
    pLifter->m_strName = "LIFT";
    e.Add(pLifter);
    pLifter->SetPosition(2.0f, 0.0f, 1.0f);
    pLifter->CreateIOPoints();
    e.Conveyor("DESK", 9.0f);
    SHandling::Put(&w, e.Box("CARRIED", "C"));
    e.Queue({"DO_ANOTHER_JOB_IF_INTERRUPTED, DESK, 2", "PICKUP_FROM_LIFTER, LIFT, 1F",
             "SET_INT_VALUE, @after, 7"});
    ASSERT_TRUE(e.RunUntil([&] { return w.GetWorkContextCount() == 1; }));
    ASSERT_TRUE(w.GetWorkList().empty()) << "the carried load stays with the job set aside";
    CQoremuDoc again;
    W* pAgain = SaveAndReopen(e, again);
    ASSERT_NE(pAgain, nullptr);
    for (W* pWorker : {&w, pAgain})
    {
        const bool bSaved = pWorker == pAgain;
        SCOPED_TRACE(bSaved ? "reopened" : "never saved");
        CQoremuDoc& doc = bSaved ? again : e.doc;
        CGLElement* pCarried = doc.FindElementByName("CARRIED");
        ASSERT_EQ(pWorker->GetWorkContextCount(), 1u);
        const W::SWorkContext* pJob = pWorker->GetTopWorkContext();
        EXPECT_EQ(pJob->work1, CElementList{pCarried});
        ASSERT_EQ(pJob->lines.size(), 1u);
        EXPECT_EQ(pJob->lines.front()->GetCommand(), "SET_INT_VALUE");
        EXPECT_EQ(pJob->strManager, "DESK");
        for (int i = 0; i < 10; ++i) // within the resume delay
            pWorker->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(pWorker->GetWorkContextCount(), 1u);
        for (int i = 0; i < 400 && pWorker->GetWorkContextCount() != 0; ++i)
            pWorker->TransferStep(0.1f, 0, nullptr);
        for (int i = 0; i < 10; ++i)
            pWorker->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(pWorker->GetWorkContextCount(), 0u);
        EXPECT_EQ(pWorker->GetWorkList(), CElementList{pCarried});
        EXPECT_EQ(pCarried->GetParentDevice(), pWorker);
        EXPECT_EQ(pWorker->GetVariables().GetInt("@after"), 7);
    }
}

// Only a worker that holds a job set aside writes its record one version up (66; every other
// worker 65): in either record the version word raised to 67 is refused, naming both versions.
TEST(WorkerPickup, OnlyARecordWithAJobSetAsideIsOneVersionUpAndANewerOneIsRefused)
{
    CGLInstructionListMan idle(0.0f, 0.0f, 0.0f, "IDLE", 1, nullptr);
    for (const std::int32_t nVersion : {65, 66})
    {
        SCOPED_TRACE(nVersion);
        if (nVersion == 66)
            idle.SaveWorkContext();
        CArchive out;
        out.WriteObject(&idle);
        const std::vector<std::uint8_t> bytes = out.GetBuffer();
        int nRefused = 0;
        for (std::size_t i = 0; i + 4 <= bytes.size(); ++i)
        {
            std::int32_t n = 0;
            std::memcpy(&n, &bytes[i], 4);
            if (n != nVersion)
                continue;
            std::vector<std::uint8_t> patched = bytes;
            const std::int32_t nNewer = 67;
            std::memcpy(&patched[i], &nNewer, 4);
            CArchive in(patched);
            try
            {
                in.ReadObject(nullptr);
            }
            catch (const CArchiveException& ex)
            {
                if (std::string(ex.what()).find("a CGLInstructionListMan record of version 67; "
                                                "this program reads up to version 66.") !=
                    std::string::npos)
                    ++nRefused;
            }
            for (CObject* p : in.GetLoadedObjects())
                if (!in.IsClaimed(p))
                    delete p;
        }
        EXPECT_EQ(nRefused, 1);
    }
}

TEST(WorkerDelivery, TheLevelTheLoadIsTakenFromIsKeptByTheLine)
{
    struct SCase
    {
        const char* pszLine;
        int nLevel;
        const char* pszNamedLevel = nullptr; // a Level the line gives by name
    } cases[] = {
        {"DELIVER_BY_BARCODE, B, X", 2},       {"DELIVER_SELECTION2, B, 0, S, X", 2},
        {"DELIVER_SELECTION2, B, 3, S, X", 3}, {"DELIVER_TO_LIFTER, LIFT, 1F, WITH_CART", 1},
        {"DELIVER_TO_LIFTER, LIFT, 1F, ", 0},  {"DELIVER_SELECTION, B, S, X", 3, "3"},
        {"DELIVER_BY_BARCODE, B, X", 4, "4"},  {"DELIVER_CHECK_LAST_ONE, B, X", 2, "0"},
    };
    for (const SCase& c : cases)
    {
        SHandling e;
        e.Sink("B", 2.0f);
        auto* pLifter = new CGLLifter;
        pLifter->m_strName = "LIFT";
        e.Add(pLifter);
        pLifter->SetPosition(4.0f, 0.0f, 1.0f);
        pLifter->CreateIOPoints();
        e.pWorker->SetFromChildLevel(7);
        if (c.pszNamedLevel != nullptr)
        {
            // The line as a manager hands it over, with an argument its signature lacks.
            Texts args;
            for (std::string strText = c.pszLine; !strText.empty();)
                args.push_back(GetNextToken(strText, ","));
            auto pLine = std::make_unique<CMessage>();
            pLine->SetCommand(args.front());
            args.erase(args.begin());
            FindCommandSignature(pLine->GetCommand())->BindArgsToMessage(*pLine, args);
            pLine->SetStringParam("Level", c.pszNamedLevel);
            e.pWorker->ReceiveTransportInstruction(std::move(pLine));
        }
        else
            e.Queue({c.pszLine});
        e.Step();
        EXPECT_EQ(e.pWorker->GetState(), W::ILM_STATE_WALK) << c.pszLine;
        EXPECT_EQ(e.pWorker->GetFromChildLevel(), c.nLevel) << c.pszLine;
    }
}

TEST(WorkerDelivery, SelectionAndChildDeliveries)
{
    {
        SHandling e;
        e.Sink("B", 2.0f);
        e.pWorker->AddBox(e.Box("L", "L1"));
        EXPECT_TRUE(Fails(e, {"DELIVER_SELECTION, B, NONE, "}));
    }
    // The selection looks inside the carried loads (level 2): a carried load of the key itself
    // is not selected and the line fails with it still carried; one inside a carried cart goes.
    {
        SHandling e;
        W& w = *e.pWorker;
        CSinkDevice* pB = e.Sink("B", 2.0f);
        w.AddBox(e.Box("A", "A1"));
        w.AddBox(e.Box("B", "B1"));
        EXPECT_TRUE(Fails(e, {"DELIVER_SELECTION, B, B1, "}));
        EXPECT_TRUE(pB->m_Received.empty());
        EXPECT_EQ(w.GetWorkList().size(), 2u);
    }
    {
        SHandling e;
        W& w = *e.pWorker;
        CSinkDevice* pB = e.Sink("B", 2.0f);
        CGLBox* pCart = e.Box("CART", "CART");
        SHandling::Put(pCart, e.Box("A", "A1"));
        SHandling::Put(pCart, e.Box("B", "B1"));
        w.AddBox(pCart);
        e.Queue({"DELIVER_SELECTION, B, B1, "});
        ASSERT_TRUE(e.RunToIdle());
        EXPECT_EQ(pB->m_Received, Texts{"B1"});
        EXPECT_EQ(w.GetWorkList(), CElementList{pCart});
        ASSERT_EQ(pCart->GetWorkList().size(), 1u);
        EXPECT_EQ(pCart->GetWorkList().front()->GetBarCode(), "A1");
    }
    // No child of the barcode: finished, nothing moved; a refusing receiver keeps the load.
    {
        SHandling e;
        W& w = *e.pWorker;
        CSinkDevice* pB = e.Sink("B", 2.0f);
        w.AddBox(e.Box("A", "A1"));
        e.Queue({"DELIVER_CHILD, B, , NONE, 0, , 0"});
        ASSERT_TRUE(e.RunToIdle());
        EXPECT_TRUE(pB->m_Received.empty());
        pB->m_bRefuse = true;
        e.Queue({"DELIVER_CHILD, B, , A1, 0, , 0"});
        ASSERT_TRUE(e.RunUntil([&] { return w.GetState() == W::ILM_STATE_ARRIVED; }));
        e.Step();
        EXPECT_EQ(w.GetWorkList().size(), 1u) << "a refused child is not lost";
        pB->m_bRefuse = false;
        ASSERT_TRUE(e.RunToIdle());
        EXPECT_EQ(pB->m_Received, Texts{"A1"});
    }
}

// DELIVER_SELECTION always selects among the loads inside the held carrier (then the carried
// loads); only DELIVER_SELECTION2 goes by the line's Level, so a Level the line also names does
// not make the plain form look at the carrier itself.
TEST(WorkerDelivery, ThePlainSelectionLooksInsideTheHeldCarrierWhateverLevelTheLineNames)
{
    for (const char* pszLevel : {"", "1", "3"})
    {
        SCOPED_TRACE(pszLevel);
        SHandling e;
        W& w = *e.pWorker;
        CSinkDevice* pB = e.Sink("B", 2.0f);
        CGLBox* pCarrier = e.Box("CARRIER", "CAR");
        SHandling::Put(pCarrier, e.Box("SELECTED", "S1"));
        w.GiveLoad(pCarrier, 1);
        e.Queue({"DELIVER_SELECTION, B, S1, "});
        if (*pszLevel != '\0')
            w.GetPendingLines().back()->SetStringParam("Level", pszLevel);
        ASSERT_TRUE(e.RunToIdle());
        EXPECT_EQ(pB->m_Received, Texts{"S1"});
        EXPECT_EQ(w.GetHeldLoad(), pCarrier);
        EXPECT_TRUE(pCarrier->GetWorkList().empty());
    }
}

namespace
{
// A device that reports a fixed room for any load.
class CFixedRoomDevice : public CSinkDevice
{
public:
    using CSinkDevice::CSinkDevice;
    float GetFreeRoom(CGLElement*, CGLElement*) override { return m_fRoom; }
    float m_fRoom = 0.0f;
};
} // namespace

// The room test: a plain delivery hands a load over only when it is shorter than the room; the
// selections and the loose-goods delivery also when it is exactly as long as the room.
TEST(WorkerDelivery, OnlyTheSelectionsAndLooseGoodsGoIntoARoomExactlyTheirLength)
{
    enum EFrom
    {
        CARRIED,   // on the worker's stack
        IN_HAND,   // the load in hand
        IN_CARRIER // inside the carrier in hand
    };
    struct SCase
    {
        const char* pszLine;
        EFrom from;
        float fRoom;
        bool bDelivered;
    };
    const SCase cases[] = {
        {"DELIVER, B", CARRIED, 0.3f, false},
        {"DELIVER, B", CARRIED, 0.31f, true},
        {"DELIVER, B", IN_HAND, 0.3f, false},
        {"DELIVER, B", IN_HAND, 0.31f, true},
        {"DELIVER_SELECTION, B, L, ", IN_CARRIER, 0.3f, true},
        {"DELIVER_SELECTION, B, L, ", IN_CARRIER, 0.29f, false},
        {"DELIVER_SELECTION2, B, 2, L, ", IN_CARRIER, 0.3f, true},
        {"DELIVER_BARA, B, 10", CARRIED, 0.3f, true},
        {"DELIVER_BARA, B, 10", CARRIED, 0.29f, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.pszLine << " into a room of " << c.fRoom);
        SHandling e;
        W& w = *e.pWorker;
        auto* pB = e.Add(new CFixedRoomDevice("B", &e.doc, 2.0f));
        pB->m_fRoom = c.fRoom;
        CGLElement* pLoad = e.Carton("LOAD", "L", 4); // 0.3 long
        ASSERT_FLOAT_EQ(pLoad->GetLength(), 0.3f);
        if (c.from == CARRIED)
            w.AddBox(pLoad);
        else if (c.from == IN_HAND)
            w.GiveLoad(pLoad, 1);
        else
        {
            CGLBox* pCarrier = e.Box("CARRIER", "CAR");
            SHandling::Put(pCarrier, pLoad);
            w.GiveLoad(pCarrier, 1);
        }
        e.Queue({c.pszLine});
        // Not delivered, the worker waits at the device for room.
        EXPECT_EQ(e.RunToIdle(), c.bDelivered);
        EXPECT_EQ(pB->m_Received, c.bDelivered ? Texts{"L"} : Texts{});
        if (!c.bDelivered)
        {
            EXPECT_EQ(w.GetState(), W::ILM_STATE_ARRIVED);
            EXPECT_NE(pLoad->GetParentDevice(), pB) << "the load stays with the worker";
        }
    }
}

// A child the receiver refuses goes back to its own place among the worker's carried loads
// (not through the worker's intake, which a full carrier in hand would refuse). For the single
// child the worker waits with the carrier in hand and delivers the child once the receiver
// takes it; the children go while the receiver takes them, and a refusal ends the command.
TEST(WorkerDelivery, ARefusedChildGoesBackToItsPlaceOnTheWorker)
{
    for (const char* pszLine :
         {"DELIVER_CHILD, B, , A1, 0, , 0", "DELIVER_CHILDREN, B, , A1, 0, , 0"})
    {
        SCOPED_TRACE(pszLine);
        const bool bChildren = std::string(pszLine).starts_with("DELIVER_CHILDREN");
        SHandling e;
        W& w = *e.pWorker;
        CSinkDevice* pB = e.Sink("B", 2.0f);
        CGLBox* pFirst = e.Box("FIRST", "X1");
        CGLBox* pChild = e.Box("CHILD", "A1");
        CGLBox* pLast = e.Box("LAST", "X2");
        for (CGLBox* p : {pFirst, pChild, pLast})
            SHandling::Put(&w, p);
        CSinkDevice* pCart = e.Sink("CART", 0.0f);
        pCart->m_bRefuse = true;
        w.GiveLoad(pCart, 1);
        pB->m_bRefuse = true;
        e.Queue({pszLine});
        if (bChildren)
        {
            ASSERT_TRUE(e.RunToIdle()) << "a refusal ends the command";
        }
        else
        {
            ASSERT_TRUE(e.RunUntil([&] { return w.GetState() == W::ILM_STATE_ARRIVED; }));
            for (int i = 0; i < 5; ++i)
                e.Step();
            EXPECT_EQ(w.GetState(), W::ILM_STATE_ARRIVED) << "the worker waits";
        }
        EXPECT_EQ(w.GetWorkList(), (CElementList{pFirst, pChild, pLast}));
        EXPECT_EQ(pChild->GetParentDevice(), &w);
        EXPECT_EQ(w.GetHeldLoad(), pCart);
        EXPECT_TRUE(pB->m_Received.empty());
        if (bChildren)
            continue;
        pB->m_bRefuse = false;
        ASSERT_TRUE(e.RunToIdle());
        EXPECT_EQ(pB->m_Received, Texts{"A1"});
        EXPECT_EQ(w.GetWorkList(), (CElementList{pFirst, pLast}));
        EXPECT_EQ(w.GetHeldLoad(), pCart);
    }
}

// A load delivered by barcode into a load that a conveyor carries goes into that load; when the
// carried load refuses it, the conveyor refuses too and the worker keeps the load in hand (it is
// not let go into no load at all), waiting until the carried load takes it.
TEST(WorkerDelivery, ALoadTheConveyorsCarriedLoadRefusesStaysInTheWorkersHand)
{
    for (const char* pszLine : {"DELIVER_BY_BARCODE, A, X", "DELIVER_BY_BARCODE, A, "})
    {
        SCOPED_TRACE(pszLine);
        SHandling e;
        W& w = *e.pWorker;
        CGLConveyer* pA = e.Conveyor("A", 2.0f);
        CSinkDevice* pContainer = e.Sink("CONTAINER", 0.0f);
        pContainer->SetBarCode("X");
        SHandling::Put(pA, pContainer);
        pContainer->m_bRefuse = true;
        CGLBox* pLoad = e.Box("LOAD", "L1");
        w.GiveLoad(pLoad, 1);
        e.Queue({pszLine});
        ASSERT_TRUE(e.RunUntil([&] { return w.GetState() == W::ILM_STATE_ARRIVED; }));
        for (int i = 0; i < 5; ++i)
            e.Step();
        EXPECT_EQ(w.GetHeldLoad(), pLoad) << "kept in hand";
        EXPECT_EQ(pLoad->GetParentDevice(), &w);
        EXPECT_TRUE(pContainer->GetWorkList().empty());
        EXPECT_EQ(pA->GetWorkList(), CElementList{pContainer});
        pContainer->m_bRefuse = false;
        ASSERT_TRUE(e.RunToIdle());
        EXPECT_EQ(pContainer->m_Received, Texts{"L1"});
        EXPECT_EQ(pLoad->GetParentDevice(), pContainer);
        EXPECT_EQ(w.GetHeldLoad(), nullptr);
    }
}

TEST(WorkerPickupSettings, TheNextLoadTakenGetsTheRecordedValuesOnce)
{
    SHandling e;
    W& w = *e.pWorker;
    CGLConveyer* pA = e.Conveyor("A", 2.0f);
    CGLBox* pFirst = e.Box("FIRST", "B1");
    CGLBox* pSecond = e.Box("SECOND", "B2");
    SHandling::Put(pA, pFirst);
    SHandling::Put(pA, pSecond);
    const std::string strDestination = pSecond->GetDestination();
    w.SetPickupSetting(W::PICKUP_BARCODE, 0, "::SELF_NAME");
    w.SetPickupSetting(W::PICKUP_DESTINATION, 5, "@dest");
    w.SetPickupSetting(W::PICKUP_LOCATION, 9, "");
    w.SetPickupSetting(W::PICKUP_LOCATION, 6, "3");
    w.SetPickupSetting(W::PICKUP_LOCATION, 7, "4");
    w.SetPickupSetting(W::PICKUP_LOCATION, 8, "5");
    w.SetPickupInformation(W::PICKUP_BARCODE, 0, "@oldcode");
    w.GetVariables().SetString("@dest", "EARLY");
    e.Queue({"PICKUP_BY_BARCODE, A, B1"});
    e.Step();
    w.GetVariables().SetString("@dest", "AT_PICKUP");
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(pFirst->GetBarCode(), "FIRST");
    EXPECT_EQ(pFirst->GetDestination(), "AT_PICKUP");
    int nBank = 0, nBay = 0, nLevel = 0;
    pFirst->GetLocation(&nBank, &nBay, &nLevel);
    EXPECT_EQ(nBank * 100 + nBay * 10 + nLevel, 345);
    EXPECT_EQ(w.GetVariables().GetString("@oldcode"), "B1") << "read before the settings";
    EXPECT_EQ(w.GetPickupSettingsMask(), 0u);
    e.Queue({"PICKUP_BY_BARCODE, A, B2"});
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(pSecond->GetBarCode(), "B2");
    EXPECT_EQ(pSecond->GetDestination(), strDestination);
}

TEST(WorkerShipment, LogTypeDestinationsAndAreas)
{
    {
        SHandling e;
        EXPECT_TRUE(Fails(e, {"SET_LOG_TYPE, pickup"}));
    }
    {
        SHandling e;
        W& w = *e.pWorker;
        e.Conveyor("A", 2.0f);
        e.Queue({"SET_LOG_TYPE, DELIVER", "PICKUP_BY_BARCODE_WITH_TIME_LOG, A, B1, , 2"});
        e.Step();
        EXPECT_TRUE(w.IsWorkTimerKind(2)) << "counted as delivery handling";
        EXPECT_FALSE(w.IsWorkTimerKind(1));
    }
    {
        // The log type holds for the next command only: a wait between uses it up.
        SHandling e;
        W& w = *e.pWorker;
        e.Conveyor("A", 2.0f);
        e.Queue(
            {"SET_LOG_TYPE, DELIVER", "WAIT, 0.05", "PICKUP_BY_BARCODE_WITH_TIME_LOG, A, B1, , 2"});
        for (int i = 0; i < 10 && w.GetStatusText(W::TEXT_KEYWORD).rfind("PICKUP", 0) != 0; ++i)
            e.Step();
        ASSERT_EQ(w.GetStatusText(W::TEXT_KEYWORD), "PICKUP_BY_BARCODE_WITH_TIME_LOG");
        EXPECT_TRUE(w.IsWorkTimerKind(1)) << "counted as pickup handling";
        EXPECT_FALSE(w.IsWorkTimerKind(2));
    }
    {
        SHandling e;
        W& w = *e.pWorker;
        CSinkDevice* pConveyor = e.Sink("BELT", 2.0f);
        pConveyor->m_strArea = "AREA1";
        auto* pStation = e.Add(new CGLKarioki(4.0f, 0.0f, 0.0f, "STATION", 40, &e.doc));
        pStation->SetWorkArea("AREA1");
        w.GetVariables().SetString("@none", "OLD"); // an area without a device empties it
        e.Queue({"GET_DEVICE_BY_AREA, AREA1, @dev", "GET_NEXT_BUNKI_AREA, AREA1, @next",
                 "GET_DEVICE_BY_AREA, NONE, @none", "SET_DESTINATION, BELT, D9",
                 "GET_DESTINATION, BELT, @d", "WAIT, 1"});
        e.Step();
        EXPECT_EQ(w.GetVariables().GetString("@dev"), "STATION");
        EXPECT_EQ(w.GetVariables().GetString("@next"), "STATION");
        EXPECT_EQ(w.GetVariables().GetString("@none"), "");
        EXPECT_EQ(w.GetVariables().GetString("@d"), "D9");
        EXPECT_EQ(w.GetState(), W::ILM_STATE_WAIT);
        EXPECT_EQ(e.messages.GetCount(), 0u);
    }
    {
        SHandling e;
        e.Sink("BELT", 2.0f);
        EXPECT_TRUE(Fails(e, {"GET_DESTINATION, BELT, literal"}));
    }
    {
        // Host requests complete at once.
        SHandling e;
        e.Queue({"REQUEST_STORE", "REQUEST_SHIPMENT", "CHECK_PRODUCT_BY_BARCODE", "WAIT, 1"});
        e.Step();
        EXPECT_EQ(e.pWorker->GetState(), W::ILM_STATE_WAIT);
    }
}

// A code converter named by the line gives the converted code and whether the code was found;
// both arguments must name variables, and the device must be a converter.
TEST(WorkerShipment, TheCodeConverterGivesItsCodeAndWhetherItFoundIt)
{
    const std::string strTable =
        (std::filesystem::temp_directory_path() / ("qoremu-codes-" + std::to_string(::getpid())))
            .string();
    std::ofstream(strTable, std::ios::binary) << "4901,A-01\n";
    {
        SHandling e;
        W& w = *e.pWorker;
        auto* pConverter = new CGLBarcodeInfoConverter;
        pConverter->m_strName = "CONV";
        e.Add(pConverter);
        pConverter->SetTableFileName(strTable);
        ASSERT_EQ(pConverter->LoadTable(), 1);
        e.Sink("BELT", 2.0f);
        e.Queue({"GET_CODE_BY_CODE_CONVERTOR, CONV, 4901, @code, @found",
                 "GET_CODE_BY_CODE_CONVERTOR, CONV, 4999, @other, @missing", "WAIT, 1"});
        e.Step();
        EXPECT_EQ(w.GetVariables().GetString("@code"), "A-01");
        EXPECT_TRUE(w.GetVariables().GetBool("@found"));
        EXPECT_FALSE(w.GetVariables().GetBool("@missing"));
        EXPECT_EQ(w.GetState(), W::ILM_STATE_WAIT) << "both lines complete at once";
        for (const char* pszLine : {"GET_CODE_BY_CODE_CONVERTOR, BELT, 4901, @code, @found",
                                    "GET_CODE_BY_CODE_CONVERTOR, NONE, 4901, @code, @found",
                                    "GET_CODE_BY_CODE_CONVERTOR, CONV, 4901, literal, @found",
                                    "GET_CODE_BY_CODE_CONVERTOR, CONV, 4901, @code, literal"})
        {
            SHandling f;
            auto* pOther = new CGLBarcodeInfoConverter;
            pOther->m_strName = "CONV";
            f.Add(pOther);
            pOther->SetTableFileName(strTable);
            ASSERT_EQ(pOther->LoadTable(), 1);
            f.Sink("BELT", 2.0f);
            EXPECT_TRUE(Fails(f, {pszLine})) << pszLine;
            EXPECT_EQ(f.pWorker->GetVariables().GetString("@code"), "") << pszLine;
        }
    }
    std::filesystem::remove(strTable);
}

TEST(WorkerShipment, ProductsFromAPalletAndPieceCounts)
{
    {
        SHandling e;
        e.Add(new CGLPallet(2.0f, 0.0f, 0.0f, "PAL", 60, &e.doc, nullptr));
        EXPECT_TRUE(Fails(e, {"PICKUP_THE_PRODUCTS_FROM_PALLET, PAL, X, 2, H1"}));
    }
    {
        SHandling e;
        e.Add(new CGLPalletOfBara(2.0f, 0.0f, 0.0f, "PB", 61, &e.doc, nullptr));
        EXPECT_TRUE(Fails(e, {"PICKUP_THE_PRODUCTS_FROM_PALLET, PB, X, 2, H1"}));
    }
    // The pieces leave the pallet under the home number; a carrier in hand that takes none
    // leaves them on the pallet and the line stops.
    for (const bool bRefused : {false, true})
    {
        SHandling e;
        W& w = *e.pWorker;
        auto* pBara = e.Add(new CGLPalletOfBara(2.0f, 0.0f, 0.0f, "PB", 61, &e.doc, nullptr));
        pBara->AddCartonToStore(e.Carton("STORE", "S", 10));
        if (bRefused)
        {
            CSinkDevice* pFull = e.Sink("FULL", 0.0f);
            pFull->m_bRefuse = true;
            w.GiveLoad(pFull, 1);
            EXPECT_TRUE(Fails(e, {"PICKUP_THE_PRODUCTS_FROM_PALLET, PB, P, 4, H1"}));
            EXPECT_EQ(pBara->GetProductQuantity("P"), 10) << "no piece is lost";
            continue;
        }
        e.Queue({"PICKUP_THE_PRODUCTS_FROM_PALLET, PB, P, 4, H1"});
        ASSERT_TRUE(e.RunUntil([&] { return e.Idle(); }));
        ASSERT_EQ(w.GetWorkList().size(), 1u);
        EXPECT_EQ(w.GetWorkList().front()->GetBarCode(), "H1");
        EXPECT_EQ(w.CountItems("P", ""), 4);
        EXPECT_EQ(pBara->GetProductQuantity("P"), 6);
    }
    SHandling e;
    W& w = *e.pWorker;
    w.AddBox(e.Carton("SIX", "6", 6));
    EXPECT_EQ(w.CountItems("P", ""), 6);
    w.AddBox(e.Carton("ENDLESS", "E", -1)); // answers -1: no limit
    EXPECT_EQ(w.CountItems("P", ""), -1);
}

// The time-logged pick starts like the plain one: the worker walks to the pallet of loose goods
// and comes back with the pieces under the home number.
TEST(WorkerShipment, TimedAndPlainPicksFromAPalletTakeTheSamePieces)
{
    for (const char* pszKeyword :
         {"PICKUP_THE_PRODUCTS_FROM_PALLET", "PICKUP_THE_PRODUCTS_FROM_PALLET_WITH_TIME_LOG"})
    {
        SCOPED_TRACE(pszKeyword);
        SHandling e;
        W& w = *e.pWorker;
        auto* pBara = e.Add(new CGLPalletOfBara(2.0f, 0.0f, 0.0f, "PB", 61, &e.doc, nullptr));
        pBara->AddCartonToStore(e.Carton("STORE", "S", 10));
        e.Queue({std::string(pszKeyword) + ", PB, P, 3, H7"});
        ASSERT_TRUE(e.RunUntil([&] { return e.Idle(); }));
        EXPECT_EQ(e.messages.GetCount(), 0u);
        ASSERT_EQ(w.GetWorkList().size(), 1u);
        EXPECT_EQ(w.GetWorkList().front()->GetBarCode(), "H7");
        EXPECT_EQ(w.CountItems("P", ""), 3);
        EXPECT_EQ(pBara->GetProductQuantity("P"), 7);
    }
}

// The pre-picking values go into the load taken: "::SELF_NAME" as the barcode is the load's own
// name, and the key joins the load's key map (its trace codes) once, not its memo.
TEST(WorkerShipment, PrePickingValuesGoIntoTheLoadTaken)
{
    for (const auto& [pszKey, pszKeys] : {std::pair{"T9", "OLD;T9;"}, {"OLD", "OLD;"}})
    {
        SCOPED_TRACE(pszKey);
        SHandling e;
        W& w = *e.pWorker;
        CGLConveyer* pA = e.Conveyor("A", 2.0f);
        CGLBox* pBox = e.Box("FIRST", "B1");
        pBox->SetAttributeText("OLD");
        SHandling::Put(pA, pBox);
        e.Queue({std::string("SET_INFO_PREPIKING, D7, ::SELF_NAME, S3, ") + pszKey,
                 "PICKUP_BY_BARCODE, A, B1",
                 "GET_DEVICE_INFO_BY_NAME, FIRST, @dest, @code, @assort, @trace, @route"});
        ASSERT_TRUE(e.RunToIdle());
        ASSERT_EQ(w.GetWorkList(), CElementList{pBox});
        EXPECT_EQ(w.GetVariables().GetString("@code"), "FIRST");
        EXPECT_EQ(w.GetVariables().GetString("@dest"), "D7");
        EXPECT_EQ(w.GetVariables().GetString("@assort"), "S3");
        EXPECT_EQ(w.GetVariables().GetString("@trace"), pszKeys);
        std::string strValue;
        EXPECT_FALSE(pBox->GetAttributeValue(0, pszKey, strValue)) << "not a memo entry";
    }
}

namespace
{
// A station that hands out the pieces it was given and takes nothing back.
class CClosedStation : public CGLKarioki
{
public:
    CClosedStation(CQoremuDoc* pDoc) : CGLKarioki(4.0f, 0.0f, 0.0f, "STATION", 40, pDoc) {}
    CGLElement* TakeCartonPieces(const std::string&, const std::string&, int, int,
                                 int* pTaken) override
    {
        if (pTaken != nullptr)
            *pTaken = m_pPieces != nullptr ? 1 : 0;
        return std::exchange(m_pPieces, nullptr);
    }
    int AddBox(CGLElement*) override { return 0; }
    CGLElement* m_pPieces = nullptr;
};
} // namespace

// Pieces a full carrier in hand refuses, from a station that takes nothing back, stay with the
// worker behind the carrier, which stays in hand; the line stops with the command error.
TEST(WorkerShipment, PiecesNoOneTakesBackStayWithTheWorkerBehindItsCarrier)
{
    SHandling e;
    W& w = *e.pWorker;
    auto* pStation = e.Add(new CClosedStation(&e.doc));
    CGLBoxOfCarton* pPieces = e.Carton("PIECES", "P1", 2);
    pStation->m_pPieces = pPieces;
    CSinkDevice* pCart = e.Sink("CART", 0.0f);
    pCart->m_bRefuse = true;
    w.GiveLoad(pCart, 1);
    w.SetStatusText(57, "P");
    w.SetRequestCount(2);
    // The keyword has no first phase to walk the worker there: it stands at the station.
    e.Arrive("PICKUP_THE_PRODUCTS_FROM_DEVICE", pStation);
    EXPECT_THROW(e.Step(), SIM_ERR);
    EXPECT_EQ(w.GetHeldLoad(), pCart);
    EXPECT_EQ(w.GetWorkList(), CElementList{pPieces});
    EXPECT_EQ(pPieces->GetParentDevice(), &w);
}

// A pick of products at a placement station takes whole cartons first and splits the rest off
// the next one: 5 pieces from cartons of 3 and 4 give the worker one carton of 5 and leave a
// carton of 2. More pieces than the station holds take nothing there and stop the line.
TEST(WorkerShipment, ProductsFromAStationTakeWholeCartonsThenSplitTheRest)
{
    for (const int nWanted : {5, 8})
    {
        SCOPED_TRACE(nWanted);
        SHandling e;
        W& w = *e.pWorker;
        auto* pStation = e.Add(new CGLKarioki(4.0f, 0.0f, 0.0f, "ST", 41, &e.doc));
        ASSERT_EQ(pStation->AddBox(e.Carton("C3", "B3", 3)), 1);
        ASSERT_EQ(pStation->AddBox(e.Carton("C4", "B4", 4)), 1);
        w.SetStatusText(57, "P");
        w.SetRequestCount(nWanted);
        e.Arrive("PICKUP_THE_PRODUCTS_FROM_DEVICE", pStation);
        std::vector<int> left;
        if (nWanted > 7)
        {
            EXPECT_THROW(e.Step(), SIM_ERR);
            EXPECT_TRUE(w.GetWorkList().empty());
            for (CGLElement* p : pStation->GetWorkList())
                left.push_back(static_cast<CGLBoxOfCarton*>(p)->GetQuantity());
            EXPECT_EQ(left, (std::vector<int>{3, 4})) << "no piece is lost";
            continue;
        }
        ASSERT_TRUE(e.RunUntil([&] { return e.Idle(); }));
        ASSERT_EQ(w.GetWorkList().size(), 1u);
        EXPECT_EQ(w.CountItems("P", ""), 5);
        for (CGLElement* p : pStation->GetWorkList())
            left.push_back(static_cast<CGLBoxOfCarton*>(p)->GetQuantity());
        EXPECT_EQ(left, std::vector<int>{2});
    }
}

TEST(WorkerShipment, AnswersAreTakenOnlyFromTheElementAsked)
{
    SHandling e;
    W& w = *e.pWorker;
    CGLConveyer* pHost = e.Conveyor("HOST", 5.0f);
    CGLConveyer* pOther = e.Conveyor("OTHER", 6.0f);
    w.SetStatusText(51, "@a");
    w.SetStatusText(50, "@b");
    w.SetStatusText(7, "@list");
    w.QueueAnswerNames("HOST", {});
    EXPECT_FALSE(w.ReceiveTextAnswer(pOther, "X", "Y"));
    EXPECT_EQ(w.GetVariables().GetString("@a"), "");
    EXPECT_TRUE(w.ReceiveTextAnswer(pHost, "X", "Y"));
    EXPECT_EQ(w.GetVariables().GetString("@a"), "X");
    EXPECT_EQ(w.GetVariables().GetString("@b"), "Y");
    EXPECT_TRUE(w.ReceiveListAnswer(pHost, {"1", "2"}));
    EXPECT_TRUE(w.ReceiveListAnswer(pHost, {"3"}));
    auto* pList = dynamic_cast<CStringList*>(w.GetVariables().GetList("@list"));
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->m_aTexts, (Texts{"1", "2", "3"}));
    EXPECT_EQ(w.GetState(), W::ILM_STATE_IDLE);
}

namespace
{
// A box bound for a destination and a destination pallet.
CGLBox* BoundBox(SHandling& e, const char* pszCode, const char* pszDestination,
                 const char* pszPallet)
{
    CGLBox* p = e.Box(pszCode, pszCode);
    p->SetDestination(pszDestination);
    p->SetDestBarCode(pszPallet);
    return p;
}

Texts CodesOf(const CElementList& list)
{
    Texts codes;
    for (CGLElement* p : list)
        codes.push_back(p->GetBarCode());
    return codes;
}
} // namespace

// With a cart in hand (Mode WITH_CART) the lifter at the floor takes the first load on the cart
// and the cart stays in hand; without a load in hand it takes the last carried load and the
// stack height is reset. While the platform is taken the worker waits with every load where it
// was.
TEST(WorkerDelivery, ALifterTakesTheCartsFirstLoadOrTheLastCarriedOne)
{
    for (const bool bCart : {true, false})
    {
        SCOPED_TRACE(bCart ? "cart in hand" : "carried loads");
        SHandling e;
        W& w = *e.pWorker;
        auto* pLifter = new CGLLifter;
        pLifter->m_strName = "LIFT";
        e.Add(pLifter);
        pLifter->SetPosition(2.0f, 0.0f, 1.0f);
        pLifter->CreateIOPoints();
        CGLBox* pCart = e.Box("CART", "CART", 1.0f);
        CGLBox* pFirst = e.Box("X1", "X1");
        CGLBox* pSecond = e.Box("X2", "X2");
        if (bCart)
        {
            SHandling::Put(pCart, pFirst);
            SHandling::Put(pCart, pSecond);
            w.GiveLoad(pCart, 1);
        }
        else
        {
            w.AddBox(pFirst);
            w.AddBox(pSecond);
        }
        CGLBox* pBlocker = e.Box("BLOCK", "BLOCK");
        ASSERT_EQ(pLifter->PutLoadOnPlatform(pBlocker, 1, 0), 1);
        e.Queue(
            {bCart ? "DELIVER_TO_LIFTER, LIFT, 1F, WITH_CART" : "DELIVER_TO_LIFTER, LIFT, 1F, "});
        ASSERT_TRUE(e.RunUntil([&] { return w.GetState() == W::ILM_STATE_ARRIVED; }));
        for (int i = 0; i < 5; ++i)
            e.Step();
        EXPECT_EQ(w.GetState(), W::ILM_STATE_ARRIVED) << "waits while the platform is taken";
        EXPECT_EQ(pLifter->GetHeldObject1(), pBlocker);
        const CElementList& kept = bCart ? pCart->GetWorkList() : w.GetWorkList();
        EXPECT_EQ(CodesOf(kept), (Texts{"X1", "X2"}));

        ASSERT_EQ(pLifter->TakeLoadFromPlatform(1), pBlocker);
        ASSERT_TRUE(e.RunToIdle());
        EXPECT_EQ(pLifter->GetHeldObject1(), bCart ? pFirst : pSecond);
        EXPECT_EQ(CodesOf(kept), (Texts{bCart ? "X2" : "X1"}));
        EXPECT_EQ(w.GetHeldLoad(), bCart ? pCart : nullptr);
        if (!bCart)
        {
            // X1 stays carried: the next load goes on top of it, not into it.
            EXPECT_EQ(pFirst->GetPositionZ(), 0.0f);
            EXPECT_EQ(w.GetCarriedStackHeight(), pFirst->GetHeight());
        }
    }
}

TEST(WorkerLoads, ChildrenAreFoundDetachedAndCollectedByKeys)
{
    SHandling e;
    W& w = *e.pWorker;
    auto* pBara = e.Add(new CGLPalletOfBara(0, 0, 0, "BARA", 50, &e.doc, nullptr));
    auto* pPallet = e.Add(new CGLPallet(0, 0, 0, "PAL", 51, &e.doc, nullptr));
    for (CGLElement* pContainer : {static_cast<CGLElement*>(&w), static_cast<CGLElement*>(pBara),
                                   static_cast<CGLElement*>(pPallet)})
    {
        const std::string strName = pContainer->GetName();
        for (const char* psz : {"X1", "X2"})
        {
            CGLBox* pBox = BoundBox(e, psz, "B", "P1");
            if (pContainer == &w)
                w.AddBox(pBox);
            else
                SHandling::Put(pContainer, pBox);
        }
        int nPosition = -1, nKind = 0;
        EXPECT_EQ(w.FindChildByBarCode(pContainer, "NONE", nPosition, nKind), nullptr) << strName;
        CGLElement* pFound = w.FindChildByBarCode(pContainer, "X2", nPosition, nKind);
        ASSERT_NE(pFound, nullptr) << strName;
        EXPECT_EQ(nPosition, 1) << strName;
        EXPECT_EQ(nKind, W::CHILD_IN_WORK_LIST) << strName;
        EXPECT_EQ(w.DetachChild(pContainer, nPosition, nKind), pFound) << strName;
        EXPECT_EQ(w.FindChildByBarCode(pContainer, "X2", nPosition, nKind), nullptr) << strName;
        EXPECT_EQ(w.DetachChild(pContainer, 7, W::CHILD_IN_WORK_LIST), nullptr) << strName;
    }
    // The keys: the destination and the destination pallet, an empty key matching all.
    struct SCase
    {
        const char* pszDestination;
        const char* pszPallet;
        Texts taken;
    };
    const SCase cases[] = {
        {"B", "P1", {"A"}},        {"B", "", {"A", "C"}}, {"", "P1", {"A", "D"}},
        {"", "", {"A", "C", "D"}}, {"Z", "", {}},
    };
    for (const SCase& c : cases)
    {
        SHandling f;
        W& v = *f.pWorker;
        v.AddBox(BoundBox(f, "A", "B", "P1"));
        v.AddBox(BoundBox(f, "C", "B", "P2"));
        v.AddBox(BoundBox(f, "D", "E", "P1"));
        CElementList out;
        EXPECT_EQ(v.CollectChildrenByKeys(&v, c.pszDestination, c.pszPallet, out),
                  static_cast<int>(c.taken.size()));
        EXPECT_EQ(CodesOf(out), c.taken) << c.pszDestination << "/" << c.pszPallet;
        EXPECT_EQ(v.GetWorkList().size() + out.size(), 3u);
        for (CGLElement* p : out)
            EXPECT_EQ(p->GetParentDevice(), nullptr);
    }
    // With a load in hand only that load is looked at.
    {
        SHandling f;
        W& v = *f.pWorker;
        v.AddBox(BoundBox(f, "A", "B", "P1"));
        v.GiveLoad(BoundBox(f, "H", "B", "P9"), 1);
        CElementList out;
        v.CollectChildrenByKeys(&v, "B", "P1", out);
        EXPECT_TRUE(out.empty());
        v.CollectChildrenByKeys(&v, "B", "", out);
        EXPECT_EQ(CodesOf(out), Texts{"H"});
        EXPECT_EQ(v.GetHeldLoad(), nullptr);
        EXPECT_EQ(v.GetWorkList().size(), 1u);
    }
}

TEST(WorkerDelivery, ByCaseDestinationGivesTheLoadsBoundForTheDevice)
{
    struct SCase
    {
        const char* pszLine;
        Texts delivered;
    };
    const SCase cases[] = {
        {"DELIVER_BY_CASE_DESTINATION, B, P1, 0, 0", {"A"}},
        {"DELIVER_BY_CASE_DESTINATION, B, , 0, 0", {"A", "C"}},
        {"DELIVER_BY_CASE_DESTINATION, B, P7, 0, 0", {}},
    };
    for (const SCase& c : cases)
    {
        SHandling e;
        W& w = *e.pWorker;
        CSinkDevice* pB = e.Sink("B", 2.0f);
        w.AddBox(BoundBox(e, "A", "B", "P1"));
        w.AddBox(BoundBox(e, "C", "B", "P2"));
        w.AddBox(BoundBox(e, "D", "E", "P1"));
        e.Queue({c.pszLine});
        ASSERT_TRUE(e.RunToIdle()) << c.pszLine;
        EXPECT_EQ(pB->m_Received, c.delivered) << c.pszLine;
        EXPECT_EQ(w.GetWorkList().size(), 3u - c.delivered.size()) << c.pszLine;
    }
    // A receiver that refuses: nothing is lost, the worker waits and delivers later.
    SHandling e;
    W& w = *e.pWorker;
    CSinkDevice* pB = e.Sink("B", 2.0f);
    w.AddBox(BoundBox(e, "A", "B", "P1"));
    w.AddBox(BoundBox(e, "C", "B", "P2"));
    pB->m_nPerStep = 1;
    pB->m_bRefuse = true;
    e.Queue({"DELIVER_BY_CASE_DESTINATION, B, , 0, 0"});
    ASSERT_TRUE(e.RunUntil([&] { return w.GetState() == W::ILM_STATE_ARRIVED; }));
    e.Step();
    e.Step();
    EXPECT_EQ(w.GetState(), W::ILM_STATE_ARRIVED);
    EXPECT_EQ(CodesOf(w.GetWorkList()), (Texts{"A", "C"}));
    pB->m_bRefuse = false;
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(pB->m_Received, (Texts{"A", "C"}));
    EXPECT_TRUE(w.GetWorkList().empty());
    // A receiver carrier that is not there is a process error.
    SHandling g;
    g.Sink("B", 2.0f);
    g.pWorker->AddBox(BoundBox(g, "A", "B", "P1"));
    EXPECT_TRUE(Fails(g, {"DELIVER_BY_CASE_DESTINATION, B, , 0, 1"}));
    EXPECT_EQ(g.pWorker->GetWorkList().size(), 1u);
}

TEST(WorkerDelivery, InsertPutsTheLoadsOntoTheConveyorAtTheWorkersPoint)
{
    SHandling e;
    W& w = *e.pWorker;
    CGLConveyer* pA = e.Conveyor("A", 3.0f);
    for (const char* psz : {"L1", "L2"})
        w.AddBox(e.Box(psz, psz));
    e.Queue({"DELIVER_INSERT, A"});
    ASSERT_TRUE(e.RunUntil([&] { return w.GetState() == W::ILM_STATE_ARRIVED; }));
    const float fTurnInHand = w.GetWorkList().front()->GetLocalRotationZ();
    e.Step();
    ASSERT_EQ(CodesOf(pA->GetWorkList()), Texts{"L1"});
    EXPECT_EQ(pA->GetWorkList()[0]->GetParentDevice(), pA);
    EXPECT_NEAR(pA->GetWorkList()[0]->GetLocalX(), w.GetInsertDistance(), 1e-4);
    // Loaded from the side, it lies across the conveyor: a quarter turn from how it came.
    EXPECT_FLOAT_EQ(pA->GetWorkList()[0]->GetLocalRotationZ(), fTurnInHand + 90.0f);
    // The point is taken until the belt carries L1 on: the worker waits with L2.
    e.Step();
    EXPECT_EQ(w.GetState(), W::ILM_STATE_ARRIVED);
    EXPECT_EQ(CodesOf(w.GetWorkList()), Texts{"L2"});
    CGLElement* pMoved = nullptr;
    ASSERT_EQ(pA->FindWorkByBarCode(&pMoved, "L1"), 1);
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(CodesOf(pA->GetWorkList()), Texts{"L2"});
    EXPECT_TRUE(w.GetWorkList().empty());
    EXPECT_EQ(w.GetCarriedStackHeight(), 0.0f);

    // The load in hand; a device that cannot take an inserted load is a process error and the
    // load stays in hand.
    SHandling f;
    CGLConveyer* pB = f.Conveyor("B", 3.0f);
    CGLBox* pHeld = f.Box("H", "H");
    f.pWorker->GiveLoad(pHeld, 1);
    f.Queue({"UNLOAD_INSERT, B"});
    ASSERT_TRUE(f.RunToIdle());
    EXPECT_EQ(CodesOf(pB->GetWorkList()), Texts{"H"});
    EXPECT_EQ(f.pWorker->GetHeldLoad(), nullptr);
    auto* pStation = f.Add(new CGLKarioki(5.0f, 0.0f, 0.0f, "ST", 71, &f.doc));
    CGLBox* pHeld2 = f.Box("H2", "H2");
    f.pWorker->GiveLoad(pHeld2, 1);
    f.Arrive("UNLOAD_INSERT", pStation);
    EXPECT_THROW(f.Step(), SIM_ERR);
    EXPECT_EQ(f.pWorker->GetHeldLoad(), pHeld2);
    EXPECT_EQ(W::FindArrivalHandler("DELIVER_INSERT_WITH_TIME_LOG"),
              W::FindArrivalHandler("UNLOAD_INSERT"));
}

namespace
{
// A straight conveyor that answers its input and output points (the ends of its centre line),
// which the insert walk measures along.
class CEndsConveyer : public CGLConveyer
{
public:
    using CGLConveyer::CGLConveyer;
    void GetBoxMin(float* pX, float* pZ, float* pY) override
    {
        UpdateEndPoints(nullptr);
        *pX = m_fInputPointX, *pZ = m_fInputPointZ, *pY = m_fInputPointY;
    }
    void GetBoxMax(float* pX, float* pZ, float* pY) override
    {
        UpdateEndPoints(nullptr);
        *pX = m_fOutputPointX, *pZ = m_fOutputPointZ, *pY = m_fOutputPointY;
    }
};
} // namespace

// Loaded from the side, the room at the insert point is measured across the loads: with a load
// 1 m long 0.45 m ahead and another 0.45 m behind, a box 0.3 m long goes in between (by the
// loads' lengths there would be no room).
TEST(WorkerDelivery, TheRoomAtTheInsertPointIsMeasuredAcrossTheLoads)
{
    SHandling e;
    W& w = *e.pWorker;
    auto* pA = e.Add(new CEndsConveyer(3.0f, 0.0f, 1.0f, "A", ++e.nNumber, &e.doc));
    pA->SetLength(4.0f);
    w.SetPosition(3.0f, 0.0f, 3.0f); // beside the conveyor's middle
    w.AddBox(e.Box("L1", "L1"));
    e.Queue({"DELIVER_INSERT, A"});
    // At the conveyor, arms still on their way: the insert point is known, nothing is in yet.
    ASSERT_TRUE(e.RunUntil([&] { return w.GetState() == W::ILM_STATE_APPROACH; }));
    ASSERT_TRUE(pA->GetWorkList().empty());
    const float x = static_cast<float>(w.GetInsertDistance());
    ASSERT_NEAR(x, 2.0f, 0.01f);
    // Head first, as the conveyor keeps its loads.
    for (const auto& [pszCode, fAt] : {std::pair{"F", x + 0.45f}, std::pair{"B", x - 0.45f}})
    {
        CGLBox* pLoad = e.Box(pszCode, pszCode, 1.0f);
        pA->GetWorkList().push_back(pLoad);
        pLoad->SetParentDevice(pA);
        pLoad->SetLocalPosition(fAt, 0.0f, 0.0f);
    }
    ASSERT_TRUE(e.RunUntil([&] { return w.GetState() != W::ILM_STATE_APPROACH; }));
    e.Step();
    EXPECT_EQ(CodesOf(pA->GetWorkList()), (Texts{"F", "L1", "B"}));
    EXPECT_TRUE(w.GetWorkList().empty());
}

TEST(WorkerDeviceActions, StopperAndChuteFullAtASorterTerminal)
{
    struct SCase
    {
        bool bWorkCheck;
        bool bHoldsWork;
        int nStopperUp;
    };
    const SCase cases[] = {{false, false, 1}, {true, false, 0}, {true, true, 1}};
    for (const SCase& c : cases)
    {
        SHandling e;
        W& w = *e.pWorker;
        auto* pTerminal = e.Add(new CGLQUVTerminal(2.0f, 0.0f, 0.0f, "T1", 70, &e.doc));
        if (c.bHoldsWork)
            SHandling::Put(pTerminal, e.Box("IN", "IN"));
        w.SetWorkFlags(c.bWorkCheck ? 4u : 0u);
        e.Arrive("RAISE_STOPPER", pTerminal);
        e.Step();
        EXPECT_NE(w.GetState(), W::ILM_STATE_ARRIVED);
        EXPECT_EQ(pTerminal->GetStopperUp(), c.nStopperUp) << c.bWorkCheck << c.bHoldsWork;
    }
    SHandling e;
    auto* pTerminal = e.Add(new CGLQUVTerminal(2.0f, 0.0f, 0.0f, "T1", 70, &e.doc));
    pTerminal->m_nFillCount = 5;
    e.Arrive("RESET_CHUTE_FULL_WITH_TIME_LOG", pTerminal);
    e.Step();
    EXPECT_EQ(pTerminal->m_nFillCount, 0);
    EXPECT_NE(e.pWorker->GetState(), W::ILM_STATE_ARRIVED);
}

// RAISE_STOPPER as a job line: the worker walks to the terminal and raises its stopper, only
// over loads with WorkCheck; with Cancel it raises nothing. Either way the terminal's stopper
// job ends and its chute's request is gone from the sorter controller.
TEST(WorkerDeviceActions, RaiseStopperLinesEndTheChutesStopperRequest)
{
    struct SCase
    {
        const char* pszLine;
        int nStopperUp;
    };
    const SCase cases[] = {{"RAISE_STOPPER, T1, TRUE, FALSE, 0", 0},
                           {"RAISE_STOPPER, T1, FALSE, FALSE, 0", 1},
                           {"RAISE_STOPPER, T1, FALSE, TRUE, 0", 0}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszLine);
        SHandling e;
        auto* pTerminal = e.Add(new CGLQUVTerminal(2.0f, 0.0f, 0.0f, "T1", 70, &e.doc));
        pTerminal->SetShootNo("05");
        auto* pController = e.Add(new CGLQUVSorterController);
        pController->m_strName = "QUV";
        AddNamedConnectionPair("ControlConnect2", pController, pTerminal);
        pController->m_ChuteRequests.SetAt("05", "JOB_REQUESTED");
        pController->m_ChuteRequests.SetAt("06", "JOB_REQUESTED");
        pTerminal->m_bStopperActionPending = 1;
        e.Queue({c.pszLine});
        ASSERT_TRUE(e.RunToIdle());
        EXPECT_EQ(pTerminal->GetStopperUp(), c.nStopperUp);
        EXPECT_EQ(pTerminal->m_bStopperActionPending, 0);
        EXPECT_EQ(pController->m_ChuteRequests.Find("05"), nullptr);
        EXPECT_NE(pController->m_ChuteRequests.Find("06"), nullptr);
    }
}

namespace
{
// A placement station holding case K1 with items C5 (I1) and C7 (I2), and the worker carrying
// the pallet of loose goods T1 to take items onto.
struct SItemStation
{
    CGLKarioki* pStation = nullptr;
    CGLPalletOfBara* pCase = nullptr;
    CGLPalletOfBara* pCarrier = nullptr;
};

SItemStation AddItemStation(SHandling& e)
{
    SItemStation s;
    s.pStation = e.Add(new CGLKarioki(3.0f, 0.0f, 0.0f, "ST", 71, &e.doc));
    // The station hands items out of its pallets of loose goods.
    s.pCase = e.Add(new CGLPalletOfBara(0, 0, 0, "CASE", 53, &e.doc, nullptr));
    s.pCase->SetBarCode("K1");
    SHandling::Put(s.pStation, s.pCase);
    SHandling::Put(s.pCase, e.Box("I1", "C5"));
    SHandling::Put(s.pCase, e.Box("I2", "C7"));
    s.pCarrier = e.Add(new CGLPalletOfBara(0, 0, 0, "CARRIER", 52, &e.doc, nullptr));
    s.pCarrier->SetBarCode("T1");
    e.pWorker->GiveLoad(s.pCarrier, 1);
    return s;
}
} // namespace

TEST(WorkerPickup, OneItemOutOfAStationsCaseGoesOntoTheCarrierInHand)
{
    struct SCase
    {
        const char* pszLine;
        const char* pszTaken; // "" for a process error
    };
    const SCase cases[] = {
        {"PICKUP_ONE_CONTENTS_TO_CHILD_BY_BARCODE, ST, K1, C7, T1, @taken", "I2"},
        {"PICKUP_ONE_CONTENTS_TO_CHILD_BY_BARCODE, ST, K1, C9, T1, @taken", ""},
        {"PICKUP_ONE_CONTENTS_TO_CHILD_BY_BARCODE, ST, K1, C7, T9, @taken", ""},
        {"PICKUP_ONE_CONTENTS_TO_CHILD_BY_BARCODE, BELT, K1, C7, T1, @taken", ""},
    };
    for (const SCase& c : cases)
    {
        SHandling e;
        W& w = *e.pWorker;
        const SItemStation item = AddItemStation(e);
        e.Conveyor("BELT", 5.0f);
        CGLKarioki* pStation = item.pStation;
        CGLPalletOfBara *pCase = item.pCase, *pCarrier = item.pCarrier;
        pStation->m_tableJobRequests.AddPairType("C7", "K1", 64, 1);
        if (*c.pszTaken == 0)
        {
            EXPECT_TRUE(Fails(e, {c.pszLine})) << c.pszLine;
            EXPECT_EQ(pCase->GetWorkList().size(), 2u) << c.pszLine;
            EXPECT_TRUE(pCarrier->GetWorkList().empty()) << c.pszLine;
            continue;
        }
        e.Queue({c.pszLine});
        ASSERT_TRUE(e.RunToIdle()) << c.pszLine;
        ASSERT_EQ(pCarrier->GetWorkList().size(), 1u);
        EXPECT_EQ(pCarrier->GetWorkList()[0]->GetName(), c.pszTaken);
        EXPECT_EQ(pCase->GetWorkList().size(), 1u);
        EXPECT_EQ(w.GetVariables().GetString("@taken"), "C7");
        EXPECT_FALSE(pStation->m_tableJobRequests.HasPairType("C7", "K1", 64))
            << "the item's request on its pallet is served";
    }
}

// A line whose TakeBarcode is written as a literal keeps the barcode of its item in no
// variable: the variable an earlier line named keeps that line's item rather than being
// overwritten with the later item's barcode.
TEST(WorkerPickup, AnItemTakenWithALiteralTakeBarcodeLeavesTheEarlierLinesVariableAlone)
{
    SHandling e;
    W& w = *e.pWorker;
    const SItemStation item = AddItemStation(e);
    CGLPalletOfBara *pCase = item.pCase, *pCarrier = item.pCarrier;
    e.Queue({"PICKUP_ONE_CONTENTS_TO_CHILD_BY_BARCODE, ST, K1, C7, T1, @first",
             "PICKUP_ONE_CONTENTS_TO_CHILD_BY_BARCODE, ST, K1, C5, T1, taken"});
    ASSERT_TRUE(e.RunToIdle());
    ASSERT_EQ(pCarrier->GetWorkList().size(), 2u) << "both items taken";
    EXPECT_TRUE(pCase->GetWorkList().empty());
    EXPECT_EQ(w.GetVariables().GetString("@first"), "C7");
    EXPECT_EQ(w.GetVariables().GetString("taken"), "");
}

// At a temporary placement station the whole contents of a pallet of loose goods are handed
// out by the station; what the worker cannot take stays on the pallet.
TEST(WorkerPickup, AStationHandsOutTheWholeContentsOfItsPalletOfLooseGoods)
{
    SHandling e;
    W& w = *e.pWorker;
    auto* pStation = e.Add(new CGLKarioki(3.0f, 0.0f, 0.0f, "ST", 71, &e.doc));
    auto* pPallet = e.Add(new CGLPalletOfBara(0, 0, 0, "PALLET", 53, &e.doc, nullptr));
    pPallet->SetBarCode("P1");
    ASSERT_EQ(pStation->AddBox(pPallet), 1);
    for (const char* psz : {"I1", "I2", "I3"})
        SHandling::Put(pPallet, e.Box(psz, psz));
    e.Queue({"PICKUP_CONTENTS_ALL_TO_CHILD_BY_BARCODE, ST, P1"});
    ASSERT_TRUE(e.RunToIdle());
    Texts taken;
    for (CGLElement* p : w.GetWorkList())
        taken.push_back(p->GetName());
    EXPECT_EQ(taken, (Texts{"I1", "I2", "I3"}));
    EXPECT_TRUE(pPallet->GetWorkList().empty());
    EXPECT_EQ(pStation->GetWorkList(), CElementList{pPallet}) << "the pallet stays on the station";
}

// A loose-into-case pick by product code at a station with MissingType AUTO_GEN: the pieces the
// station lacks are made up, so the worker always leaves with the pieces asked for; a station
// that gave no case gives a new carton of the product holding all of them. With BaraSizeFlag the
// case takes the line's piece size.
TEST(WorkerPickup, ALooseIntoCasePickShortOfPiecesMakesUpTheCase)
{
    for (const bool bPieceSize : {false, true})
    {
        SCOPED_TRACE(bPieceSize ? "with the piece size" : "without");
        SHandling e;
        W& w = *e.pWorker;
        e.Add(new CGLKarioki(3.0f, 0.0f, 0.0f, "ST", 71, &e.doc));
        e.Queue({std::string("PICKUP_BY_SYOUHIN_CODE3, ST, BARA_INTO_CASE, , K, , , , P, 0, 5, 0, "
                             "0, 0, @O, @N, @R, , COUNT, AUTO_GEN, , 0, 0, 0, 0, 0.25, 0.5, "
                             "0.125, , , ") +
                 (bPieceSize ? "TRUE" : "FALSE")});
        ASSERT_TRUE(e.RunToIdle());
        ASSERT_EQ(w.GetWorkList().size(), 1u);
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(w.GetWorkList()[0]);
        ASSERT_NE(pCarton, nullptr);
        EXPECT_EQ(pCarton->GetProductCode(), "P");
        EXPECT_EQ(pCarton->GetQuantity(), 5);
        EXPECT_EQ(pCarton->GetBarCode(), "K");
        EXPECT_EQ(w.GetVariables().GetString("@N"), "5");
        if (bPieceSize)
        {
            EXPECT_FLOAT_EQ(pCarton->GetLength(), 0.25f);
            EXPECT_FLOAT_EQ(pCarton->GetWidth(), 0.5f);
            EXPECT_FLOAT_EQ(pCarton->GetHeight(), 0.125f);
        }
    }
}

// Picked pieces a full carrier in hand refuses are kept, not dropped out of their cell: the line
// stops with the command error and the pieces stay with the station or the worker.
TEST(WorkerPickup, PiecesAFullCarrierRefusesAreKeptAndTheLineStops)
{
    SHandling e;
    W& w = *e.pWorker;
    auto* pStation = e.Add(new CGLKarioki(3.0f, 0.0f, 0.0f, "ST", 71, &e.doc));
    CSinkDevice* pCart = e.Sink("CART", 0.0f); // a carrier with no room
    pCart->m_bRefuse = true;
    w.GiveLoad(pCart, 1);
    EXPECT_TRUE(Fails(e, {"PICKUP_BY_SYOUHIN_CODE3, ST, BARA_INTO_CASE, , K, , , , P, 0, 5, 0, "
                          "0, 0, @O, @N, @R, , COUNT, AUTO_GEN, , 0, 0, 0, 0, 0.25, 0.5, "
                          "0.125, , , FALSE"}));
    EXPECT_EQ(w.GetHeldLoad(), pCart);
    EXPECT_TRUE(pCart->m_Received.empty());
    CGLElement* pKept = nullptr;
    for (CGLElement* pHolder : {static_cast<CGLElement*>(pStation), static_cast<CGLElement*>(&w)})
        for (CGLElement* p : pHolder->GetWorkList())
            if (auto* c = dynamic_cast<CGLBoxOfCarton*>(p);
                c != nullptr && c->GetProductCode() == "P")
            {
                pKept = p;
                EXPECT_EQ(p->GetParentDevice(), pHolder);
            }
    EXPECT_NE(pKept, nullptr) << "the picked pieces are held by no one";
}

// A pick by product code is made at a temporary placement station or an IO section only: at a
// conveyor the line fails, whether or not it names a destination.
TEST(WorkerPickup, APickByProductCodeAtAnotherDeviceFails)
{
    for (const char* pszLine :
         {"PICKUP_BY_SYOUHIN_CODE, BELT, FULL_CASE_ONLY, , , , P, 1, 0, 0, 0",
          "PICKUP_BY_SYOUHIN_CODE, BELT, FULL_CASE_ONLY, , D, , P, 1, 0, 0, 0"})
    {
        SHandling e;
        e.Conveyor("BELT", 5.0f);
        EXPECT_TRUE(Fails(e, {pszLine})) << pszLine;
    }
}

// A pick by product code at a station that names no destination (empty or UNKNOWN) finishes
// without handing the picked case to the worker: the case stays with the station, and the picked
// counts are still written. A station without the product fails the line, destination or not.
TEST(WorkerPickup, APickByProductCodeWithoutADestinationLeavesTheCaseAtTheStation)
{
    struct SCase
    {
        const char* pszDest;
        int nPieces; // of P at the station; 0: none
        bool bFails;
        bool bCarried;
    };
    for (const SCase& c :
         {SCase{"", 4, false, false}, SCase{"UNKNOWN", 4, false, false}, SCase{"D", 4, false, true},
          SCase{"", 0, true, false}, SCase{"UNKNOWN", 0, true, false}})
    {
        SCOPED_TRACE(std::string("destination '") + c.pszDest + "', pieces " +
                     std::to_string(c.nPieces));
        SHandling e;
        W& w = *e.pWorker;
        auto* pStation = e.Add(new CGLKarioki(3.0f, 0.0f, 0.0f, "ST", 71, &e.doc));
        CGLOricon* pCase = nullptr;
        if (c.nPieces > 0)
        {
            pCase = dynamic_cast<CGLOricon*>(e.doc.CreateOricon());
            auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(e.doc.CreateBoxOfCarton());
            pCarton->SetProductCode("P");
            pCarton->SetQuantity(c.nPieces);
            pCarton->SetInnersPerOuter(1);
            pCarton->SetInnerPieces(c.nPieces);
            pCase->AddBox(pCarton);
            ASSERT_EQ(pStation->AddBox(pCase), 1);
        }
        const std::string strLine = std::string("PICKUP_BY_SYOUHIN_CODE, ST, FULL_CASE_ONLY, , ") +
                                    c.pszDest + ", , P, 1, 0, 0, 0, , @O, @N";
        if (c.bFails)
        {
            EXPECT_TRUE(Fails(e, {strLine}));
            continue;
        }
        e.Queue({strLine});
        ASSERT_TRUE(e.RunToIdle());
        EXPECT_EQ(w.GetVariables().GetString("@O"), "1");
        EXPECT_EQ(w.GetVariables().GetString("@N"), std::to_string(c.nPieces));
        if (c.bCarried)
        {
            ASSERT_EQ(w.GetWorkList().size(), 1u);
            EXPECT_EQ(w.GetWorkList()[0], pCase);
            EXPECT_EQ(pCase->GetDestination(), "D");
            continue;
        }
        EXPECT_TRUE(w.GetWorkList().empty());
        EXPECT_EQ(w.GetHeldLoad(), nullptr);
        EXPECT_EQ(pCase->GetParentDevice(), pStation);
        EXPECT_NE(std::find(pStation->GetWorkList().begin(), pStation->GetWorkList().end(), pCase),
                  pStation->GetWorkList().end());
    }
}

// An odd-count pick with return at a station keeps its return record in the variable the line
// names, field for field: station, location, source barcode, product, pieces of the last case
// and the excess (containers of 4 and 3 pieces for 5 wanted: the 3 first, then the 4, 2 over).
TEST(WorkerPickup, AnOddCountPickKeepsTheStationsReturnRecordInItsVariable)
{
    SHandling e;
    W& w = *e.pWorker;
    auto* pStation = e.Add(new CGLKarioki(3.0f, 0.0f, 0.0f, "ST", 71, &e.doc));
    pStation->SetWorkArea("A1");
    for (int nPieces : {4, 3})
    {
        auto* pCase = dynamic_cast<CGLOricon*>(e.doc.CreateOricon());
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(e.doc.CreateBoxOfCarton());
        pCarton->SetProductCode("P");
        pCarton->SetQuantity(nPieces);
        pCarton->SetInnersPerOuter(1);
        pCarton->SetInnerPieces(nPieces);
        pCase->AddBox(pCarton);
        ASSERT_EQ(pStation->AddBox(pCase), 1);
    }
    e.Queue({"PICKUP_BY_SYOUHIN_CODE, ST, HASUU_CASE_WITH_RETURN, , D, , P, 0, 5, 0, 0, , @O, @N, "
             "@R"});
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(w.GetVariables().GetString("@N"), "7");
    auto* pRecord = dynamic_cast<CPickingReturnInfo*>(w.GetVariables().GetList("@R"));
    ASSERT_NE(pRecord, nullptr);
    std::string strDevice, strLocation, strBarCode, strProduct;
    int nPieces = 0, nExcess = 0;
    pRecord->Get(strDevice, strLocation, strBarCode, strProduct, nPieces, nExcess);
    EXPECT_EQ(strDevice, "ST");
    EXPECT_EQ(strLocation, "A1-00-00-00");
    EXPECT_EQ(strBarCode, "");
    EXPECT_EQ(strProduct, "P");
    EXPECT_EQ(nPieces, 4);
    EXPECT_EQ(nExcess, 2);
}

// A pick of loose pieces at an IO section takes its cases smallest first: of cases of 5, 2 and 2
// pieces standing on the section, 3 wanted take both cases of 2, 4 pieces, the last case 1 over.
// Only the pick with return keeps that excess in the line's variable.
TEST(WorkerPickup, ALoosePiecePickAtAnIOSectionTakesTheSmallestCasesAndKeepsTheirExcess)
{
    for (const char* pszType : {"HASUU_CASE_WITH_RETURN", "HASUU_CASE"})
    {
        SCOPED_TRACE(pszType);
        SHandling e;
        W& w = *e.pWorker;
        auto* pSection = e.Add(new CGLIOSection2(2.0f, 0.0f, 1.0f, "IO", 9, &e.doc));
        std::vector<CGLOricon*> cases;
        for (int nPieces : {5, 2, 2})
        {
            auto* pCase = dynamic_cast<CGLOricon*>(e.doc.CreateOricon());
            auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(e.doc.CreateBoxOfCarton());
            pCarton->SetProductCode("P");
            pCarton->SetQuantity(nPieces);
            pCarton->SetInnersPerOuter(1);
            pCarton->SetInnerPieces(nPieces);
            pCase->AddBox(pCarton);
            SHandling::Put(pSection, pCase);
            cases.push_back(pCase);
        }
        e.Queue({std::string("PICKUP_BY_SYOUHIN_CODE, IO, ") + pszType +
                 ", , D, , P, 0, 3, 0, 0, , @O, @N, @R"});
        ASSERT_TRUE(e.RunToIdle());
        EXPECT_EQ(w.GetVariables().GetString("@O"), "0");
        EXPECT_EQ(w.GetVariables().GetString("@N"), "4");
        ASSERT_EQ(pSection->GetWorkList().size(), 1u);
        EXPECT_EQ(pSection->GetWorkList()[0], cases[0]);
        auto* pRecord = dynamic_cast<CPickingReturnInfo*>(w.GetVariables().GetList("@R"));
        if (std::string(pszType) == "HASUU_CASE")
        {
            EXPECT_EQ(pRecord, nullptr);
            continue;
        }
        ASSERT_NE(pRecord, nullptr);
        std::string strDevice, strLocation, strBarCode, strProduct;
        int nPieces = 0, nExcess = 0;
        pRecord->Get(strDevice, strLocation, strBarCode, strProduct, nPieces, nExcess);
        EXPECT_EQ(strDevice, "IO");
        EXPECT_EQ(strLocation, "");
        EXPECT_EQ(strBarCode, "");
        EXPECT_EQ(strProduct, "P");
        EXPECT_EQ(nPieces, 2);
        EXPECT_EQ(nExcess, 1);
    }
}

// Cases standing on pallets on an IO section (from-child level 1). Two whole cases are taken
// from the pallet with the fewest complete cases first: its only one, then the first of the
// pallet with three. A loose pick of 3 pieces into a case splits them off the 5-piece case
// into a new case; the old one keeps its other 2 pieces on the pallet.
TEST(WorkerPickup, APickAtAnIOSectionFromPalletsTakesTheFewestFirstOrSplitsOffANewCase)
{
    auto addCase = [](SHandling& e, CGLPallet* pPallet, int nPieces)
    {
        auto* pCase = dynamic_cast<CGLOricon*>(e.doc.CreateOricon());
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(e.doc.CreateBoxOfCarton());
        pCarton->SetProductCode("P");
        pCarton->SetQuantity(nPieces);
        pCarton->SetInnersPerOuter(1);
        pCarton->SetInnerPieces(nPieces);
        pCase->SetSize(0.5f, 0.4f, 0.3f);
        pCase->AddBox(pCarton);
        pPallet->AddBox(pCase);
        return pCase;
    };
    auto addPallet = [](SHandling& e, CGLIOSection2* pSection, const char* pszName, int nNumber)
    {
        auto* pPallet = e.Add(new CGLPallet(0.0f, 0.0f, 0.0f, pszName, nNumber, &e.doc, nullptr));
        pPallet->SetSize(3.0f, 3.0f, 1.0f);
        SHandling::Put(pSection, pPallet);
        return pPallet;
    };
    {
        SCOPED_TRACE("FULL_CASE_ONLY");
        SHandling e;
        W& w = *e.pWorker;
        auto* pSection = e.Add(new CGLIOSection2(2.0f, 0.0f, 1.0f, "IO", 9, &e.doc));
        CGLPallet* pThree = addPallet(e, pSection, "PAL3", 60);
        CGLPallet* pOne = addPallet(e, pSection, "PAL1", 61);
        CGLOricon* pFirstOfThree = addCase(e, pThree, 4);
        addCase(e, pThree, 4);
        addCase(e, pThree, 4);
        CGLOricon* pOnly = addCase(e, pOne, 4);
        e.Queue({"PICKUP_BY_SYOUHIN_CODE, IO, FULL_CASE_ONLY, , D, , P, 2, 0, 1, 0, , @O, @N"});
        ASSERT_TRUE(e.RunToIdle());
        EXPECT_EQ(w.GetVariables().GetString("@O"), "2");
        EXPECT_EQ(w.GetVariables().GetString("@N"), "8");
        ASSERT_EQ(w.GetWorkList().size(), 2u);
        EXPECT_EQ(w.GetWorkList()[0], pOnly);
        EXPECT_EQ(w.GetWorkList()[1], pFirstOfThree);
        EXPECT_EQ(pOne->CountCompleteContainersWithProduct("P"), 0);
        EXPECT_EQ(pThree->CountCompleteContainersWithProduct("P"), 2);
    }
    {
        SCOPED_TRACE("BARA_INTO_CASE");
        SHandling e;
        W& w = *e.pWorker;
        auto* pSection = e.Add(new CGLIOSection2(2.0f, 0.0f, 1.0f, "IO", 9, &e.doc));
        CGLPallet* pPallet = addPallet(e, pSection, "PAL", 60);
        CGLOricon* pSource = addCase(e, pPallet, 5);
        e.Queue({"PICKUP_BY_SYOUHIN_CODE, IO, BARA_INTO_CASE, , D, , P, 0, 3, 1, 0, , @O, @N"});
        ASSERT_TRUE(e.RunToIdle());
        EXPECT_EQ(w.GetVariables().GetString("@O"), "0");
        EXPECT_EQ(w.GetVariables().GetString("@N"), "3");
        ASSERT_EQ(w.GetWorkList().size(), 1u);
        auto* pNew = dynamic_cast<CGLOricon*>(w.GetWorkList()[0]);
        ASSERT_NE(pNew, nullptr);
        EXPECT_NE(pNew, pSource);
        EXPECT_EQ(pNew->m_strName.rfind("ORICON_BOX_", 0), 0u);
        EXPECT_EQ(pNew->GetProductQuantity("P"), 3);
        EXPECT_EQ(pSource->GetProductQuantity("P"), 2);
        EXPECT_EQ(pSource->GetParentDevice(), pPallet);
    }
}

namespace
{
namespace kowake
{
// The worker carries the pallet of loose goods "CARRIED" holding one open container (0.5 x 0.4 x
// 0.3) with n pieces of A, in inner packs of 6, 2 to an outer; the container is answered.
CGLOricon* CarryContainerOfA(SHandling& e, int n)
{
    auto* pPallet = e.Add(new CGLPalletOfBara(0, 0, 0, "CARRIED", 52, &e.doc, nullptr));
    pPallet->SetSize(1.2f, 1.0f, 1.0f);
    auto* pSource = dynamic_cast<CGLOricon*>(e.doc.CreateOricon());
    if (pSource == nullptr)
        return nullptr;
    pSource->SetSize(0.5f, 0.4f, 0.3f);
    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(e.doc.CreateBoxOfCarton());
    pCarton->SetProductCode("A");
    pCarton->SetQuantity(n);
    pCarton->SetInnerPieces(6);
    pCarton->SetInnersPerOuter(2);
    pCarton->SetDestination("");
    pSource->AddBox(pCarton);
    pPallet->AddBox(pSource);
    e.pWorker->AddBox(pPallet);
    return pSource;
}

// A picking list of one line, n pieces of A, in the worker's variable strName.
void SetPicksOfA(W& w, const std::string& strName, int n)
{
    auto* pPicks = new CObList;
    auto* pPick = new CPickingInfo;
    pPick->m_strProductCode = "A";
    pPick->m_nPickingCount = n;
    pPicks->AddTail(pPick);
    w.GetVariables().SetList(strName, pPicks);
}
} // namespace kowake
} // namespace

TEST(WorkerPickup, KowakeDividesPickedPiecesIntoNewContainers)
{
    for (bool bWithList : {true, false})
    {
        SHandling e;
        W& w = *e.pWorker;
        e.Conveyor("A", 2.0f);
        // The carried pallet holds one open container with 4 pieces of A.
        CGLOricon* pSource = kowake::CarryContainerOfA(e, 4);
        ASSERT_NE(pSource, nullptr);
        if (bWithList)
            kowake::SetPicksOfA(w, "@picks", 3);
        const Texts line = {"KOWAKE, A, EACH, 0, @picks, 0.6, 0.4, 0.3, FALSE, , D1, K9, BACK, "
                            "@left"};
        if (!bWithList)
        {
            EXPECT_TRUE(Fails(e, line)) << "no picking list";
            continue;
        }
        e.Queue(line);
        ASSERT_TRUE(e.RunToIdle());
        // The new container (3 of A, for D1) and the source with the piece left (back).
        Texts got;
        for (CGLElement* p : w.GetWorkList())
            if (auto* o = dynamic_cast<CGLOricon*>(p))
                got.push_back(o->GetDestination() + " A" +
                              std::to_string(o->GetProductQuantity("A")));
        EXPECT_EQ(got, (Texts{"D1 A3", "BACK A1"}));
        EXPECT_TRUE(w.GetVariables().GetBool("@left"));
        // The stack is set up again from the floor: what the worker carries stands one load on
        // another, and the next load taken goes on top of them, not into them.
        float fHeight = 0.0f;
        for (CGLElement* p : w.GetWorkList())
        {
            EXPECT_FLOAT_EQ(p->m_fPositionZ, fHeight) << p->GetName();
            fHeight += p->GetHeight();
        }
        EXPECT_GT(fHeight, 0.0f);
        EXPECT_FLOAT_EQ(w.GetCarriedStackHeight(), fHeight);
    }
}

// Repacking onto the carried pallet itself (ChildLevel 1) leaves the new container and the source
// with its rest side by side; a second repack from that pallet takes its pieces out of the open
// source only, never out of the container the first repack marked complete.
TEST(WorkerPickup, ASecondKowakeNeverBreaksUpTheContainerTheFirstPacked)
{
    SHandling e;
    W& w = *e.pWorker;
    e.Conveyor("A", 2.0f);
    CGLOricon* pSource = kowake::CarryContainerOfA(e, 5);
    ASSERT_NE(pSource, nullptr);
    auto* pPallet = static_cast<CGLPalletOfBara*>(pSource->GetParentDevice());
    const std::string strSource = pSource->GetName();
    for (const auto& [pszList, nPieces] : {std::pair{"@first", 3}, std::pair{"@second", 2}})
    {
        kowake::SetPicksOfA(w, pszList, nPieces);
    }
    e.Queue({"KOWAKE, A, EACH, 1, @first, 0.6, 0.4, 0.3, FALSE, , D1, K1, BACK, @left",
             "KOWAKE, A, EACH, 1, @second, 0.6, 0.4, 0.3, FALSE, , D2, K2, BACK, @left"});
    ASSERT_TRUE(e.RunToIdle());
    Texts got;
    for (CGLElement* p : pPallet->GetWorkList())
        if (auto* o = dynamic_cast<CGLOricon*>(p))
            got.push_back(o->GetDestination() + " A" + std::to_string(o->GetProductQuantity("A")));
    // The used-up source went into the second container and left the model.
    EXPECT_EQ(got, (Texts{"D1 A3", "D2 A2"}));
    EXPECT_EQ(e.doc.FindElementByName(strSource), nullptr);
    EXPECT_FALSE(w.GetVariables().GetBool("@left"));
}

// The case measures KOWAKE keeps for its arrival go with the model: saved while the worker walks
// to the device and reopened, the new container has the line's case size.
TEST(WorkerPickup, KowakeSavedOnTheWayMakesItsContainersOfTheLinesCaseSizeOnceReopened)
{
    SHandling e;
    W& w = *e.pWorker;
    e.Conveyor("A", 2.0f);
    auto* pPallet = e.Add(new CGLPalletOfBara(0, 0, 0, "CARRIED", 52, &e.doc, nullptr));
    pPallet->SetSize(1.2f, 1.0f, 1.0f);
    auto* pSource = dynamic_cast<CGLOricon*>(e.doc.CreateOricon());
    ASSERT_NE(pSource, nullptr);
    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(e.doc.CreateBoxOfCarton());
    pCarton->SetProductCode("A");
    pCarton->SetQuantity(4);
    pSource->AddBox(pCarton);
    pPallet->AddBox(pSource);
    w.AddBox(pPallet);
    kowake::SetPicksOfA(w, "@picks", 3);
    e.Queue({"KOWAKE, A, EACH, 0, @picks, 0.6, 0.4, 0.3, FALSE, , D1, K9, BACK, @left"});
    e.Step();
    ASSERT_EQ(w.GetState(), W::ILM_STATE_WALK);
    CQoremuDoc again;
    W* pWorker = SaveAndReopen(e, again);
    ASSERT_NE(pWorker, nullptr);
    for (int i = 0; i < 300 && pWorker->GetState() != W::ILM_STATE_IDLE; ++i)
        pWorker->TransferStep(0.1f, 0, nullptr);
    CGLOricon* pMade = nullptr;
    for (CGLElement* p : pWorker->GetWorkList())
        if (auto* o = dynamic_cast<CGLOricon*>(p); o != nullptr && o->GetDestination() == "D1")
            pMade = o;
    ASSERT_NE(pMade, nullptr);
    EXPECT_FLOAT_EQ(pMade->GetLength(), 0.6f);
    EXPECT_FLOAT_EQ(pMade->GetWidth(), 0.4f);
    EXPECT_FLOAT_EQ(pMade->GetHeight(), 0.3f);
}

TEST(WorkerDelivery, ContentsLocationStoresTheLoadHandledIntoTheCellInWork)
{
    struct SCase
    {
        int nBank;      // the cell in work: bank 9 has no rack, so nothing takes the load
        bool bFromList; // the load comes from the work list rather than the hand
        bool bStored;
    };
    const SCase cases[] = {{1, false, true}, {1, true, true}, {9, false, false}};
    for (const SCase& c : cases)
    {
        SHandling e;
        W& w = *e.pWorker;
        auto* pStock = e.Add(new CGLStock(3.0f, 0.0f, 0.0f, "STOCK", 75, &e.doc));
        pStock->SetRackBayCount(4);
        pStock->SetRackSpanCount(1);
        pStock->SetRackSpanCellCount(4);
        CGLRack* pRack = AddRackToStock(pStock);
        ASSERT_NE(pRack, nullptr);
        pRack->SetAutoPalletGeneration(3); // loads go into the cell as they are
        CGLBox* pBox = e.Box("LOAD", "L1");
        if (c.bFromList)
            w.AddBox(pBox);
        else
            w.GiveLoad(pBox, 1);
        w.SetWorkCell(c.nBank, 1, 1);
        w.SetStatusText(W::TEXT_TARGET_DEVICE, "STOCK");
        const int nDelivered = w.GetDeliveredCount();
        e.Arrive("DELIVER_CONTENTS_LOCATION", pStock);
        e.Step();
        e.Step();
        if (c.bStored)
        {
            EXPECT_NE(w.GetState(), W::ILM_STATE_ARRIVED);
            EXPECT_EQ(w.GetHeldLoad(), nullptr);
            EXPECT_TRUE(w.GetWorkList().empty());
            EXPECT_NE(pBox->GetParentDevice(), &w);
            EXPECT_EQ(w.GetDeliveredCount(), nDelivered + 1);
        }
        else
        {
            EXPECT_EQ(w.GetState(), W::ILM_STATE_ARRIVED) << "waits at the stock";
            EXPECT_EQ(w.GetHeldLoad(), pBox) << "with the load in hand";
            EXPECT_EQ(w.GetDeliveredCount(), nDelivered);
        }
    }
    // No stock of that name: a process error.
    SHandling e;
    e.pWorker->GiveLoad(e.Box("LOAD", "L1"), 1);
    e.pWorker->SetStatusText(W::TEXT_TARGET_DEVICE, "NOWHERE");
    e.Arrive("DELIVER_CONTENTS_LOCATION", e.Sink("B", 2.0f));
    EXPECT_THROW(e.Step(), SIM_ERR);
}

TEST(WorkerDelivery, PalletContentsGoIntoTheCellOfThePalletsOwnLocation)
{
    for (bool bLooseGoods : {true, false})
    {
        SHandling e;
        W& w = *e.pWorker;
        auto* pStock = e.Add(new CGLStock(3.0f, 0.0f, 0.0f, "STOCK", 75, &e.doc));
        pStock->SetRackBayCount(4);
        pStock->SetRackSpanCount(1);
        pStock->SetRackSpanCellCount(4);
        CGLRack* pRack = AddRackToStock(pStock);
        ASSERT_NE(pRack, nullptr);
        pRack->SetAutoPalletGeneration(3);
        CGLElement* pCarrier = nullptr;
        if (bLooseGoods)
        {
            // The pallet takes its cartons into its store, one per product.
            pCarrier = e.Add(new CGLPalletOfBara(0, 0, 0, "CARRIER", 52, &e.doc, nullptr));
            for (const char* psz : {"C1", "C2"})
            {
                CGLBoxOfCarton* pCarton = e.Carton(psz, psz, 2);
                pCarton->SetProductCode(psz);
                ASSERT_EQ(pCarrier->AddBox(pCarton), 1);
            }
        }
        else
        {
            pCarrier = e.Add(new CGLPallet(0, 0, 0, "CARRIER", 52, &e.doc, nullptr));
            for (const char* psz : {"C1", "C2"})
                SHandling::Put(pCarrier, e.Box(psz, psz));
        }
        pCarrier->SetLocation(1, 2, 1);
        w.AddBox(pCarrier);
        e.Arrive("DELIVER_AND_LOAD_CONTENTS_OF_PALLET", pStock);
        e.Step();
        EXPECT_EQ(w.GetHeldLoad(), pCarrier) << "taken in hand";
        if (bLooseGoods)
        {
            EXPECT_EQ(w.GetState(), W::ILM_STATE_ARRIVED) << "one carton per sub-step";
            e.Step();
        }
        EXPECT_NE(w.GetState(), W::ILM_STATE_ARRIVED) << bLooseGoods;
        EXPECT_NE(pStock->FindCellList(1, 2, 1), nullptr);
        if (const CElementList* pCell = pStock->FindCellList(1, 2, 1))
        {
            EXPECT_EQ(CodesOf(*pCell), (Texts{"C1", "C2"})) << bLooseGoods;
        }
    }
    // A device that is not a stock cannot take them.
    SHandling e;
    e.pWorker->AddBox(e.Add(new CGLPalletOfBara(0, 0, 0, "CARRIER", 52, &e.doc, nullptr)));
    e.Arrive("DELIVER_AND_LOAD_CONTENTS_OF_PALLET", e.Sink("B", 2.0f));
    EXPECT_THROW(e.Step(), SIM_ERR);
}

namespace
{
// A product master that knows product P (pieces 0.3 m long, 2 s to check at every level) and
// product Q.
CProductMasterDB& AddProductMaster(SHandling& e)
{
    auto pMaster = std::make_unique<CProductMasterDB>();
    CProductMasterDB& master = *pMaster;
    master.SetDocument(&e.doc);
    for (const char* pszProduct : {"P", "Q"})
    {
        auto* pProduct = new CProductMaster;
        for (int nLevel = 0; nLevel < 3; ++nLevel)
        {
            pProduct->SetUnitSize(nLevel, 0.3f, 0.2f, 0.1f);
            pProduct->SetUnitTime(nLevel, 1, 2.0f);
        }
        master.AddProduct(pszProduct, pProduct);
    }
    e.doc.GetRecord().m_pProductMasterDB = std::move(pMaster);
    return master;
}
} // namespace

TEST(WorkerPickupSettings, MaximumVolumeAndCountAreWrittenAndRead)
{
    SHandling e;
    W& w = *e.pWorker;
    CGLConveyer* pA = e.Conveyor("A", 2.0f);
    CGLBoxOfCarton* pFirst = e.Carton("FIRST", "B1", 4);
    CGLBoxOfCarton* pSecond = e.Carton("SECOND", "B2", 4);
    pSecond->SetCarrierPoint(1.25);
    pSecond->SetCarrierRef(7);
    SHandling::Put(pA, pFirst);
    SHandling::Put(pA, pSecond);
    w.GetVariables().SetString("@volume", "2.5");
    w.SetPickupSetting(W::PICKUP_MAX_VOLUME, 1, "@volume");
    w.SetPickupSetting(W::PICKUP_MAX_COUNT, 2, "12");
    e.Queue({"PICKUP_BY_BARCODE, A, B1"});
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_FLOAT_EQ(pFirst->GetVolume(), 2.5f);
    EXPECT_EQ(pFirst->GetCarrierRef(), 12);
    w.SetPickupInformation(W::PICKUP_MAX_VOLUME, 1, "@v");
    w.SetPickupInformation(W::PICKUP_MAX_COUNT, 2, "@n");
    e.Queue({"PICKUP_BY_BARCODE, A, B2"});
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_FLOAT_EQ(w.GetVariables().GetFloat("@v"), 1.25f);
    EXPECT_EQ(w.GetVariables().GetInt("@n"), 7);
    EXPECT_EQ(pSecond->GetCarrierRef(), 7) << "the settings were used once";
}

TEST(WorkerDelivery, AllContentsOfAPalletGoAsSinglePiecesOfEachProduct)
{
    for (int nPerStep : {1000, 1})
    {
        SHandling e;
        W& w = *e.pWorker;
        AddProductMaster(e);
        CSinkDevice* pB = e.Sink("B", 2.0f);
        pB->m_nPerStep = nPerStep;
        auto* pPallet = e.Add(new CGLPallet(0, 0, 0, "PAL", 60, &e.doc, nullptr));
        CGLBoxOfCarton* pTwo = e.Carton("TWO", "C2", 2);
        CGLBoxOfCarton* pOne = e.Carton("ONE", "C1", 1);
        pOne->SetProductCode("Q");
        SHandling::Put(pPallet, pTwo);
        SHandling::Put(pPallet, pOne);
        w.GiveLoad(pPallet, 1);
        e.Arrive("DELIVER_CONTENTS_ALL_OF_CHILD", pB);
        int nSteps = 0;
        while (w.GetState() == W::ILM_STATE_ARRIVED && nSteps < 20)
        {
            e.Step();
            ++nSteps;
            if (nPerStep == 1 && nSteps == 1)
            {
                EXPECT_EQ(pPallet->CountProduct("P", ""), 1) << "one piece went, one waits";
            }
        }
        EXPECT_EQ(nSteps, nPerStep == 1 ? 3 : 1) << nPerStep;
        ASSERT_EQ(pB->GetWorkList().size(), 3u) << nPerStep;
        std::string strProducts;
        for (CGLElement* p : pB->GetWorkList())
        {
            auto* pPiece = dynamic_cast<CGLBoxOfCarton*>(p);
            ASSERT_NE(pPiece, nullptr);
            EXPECT_EQ(pPiece->GetQuantity(), 1);
            EXPECT_EQ(pPiece->GetBarCode(), pPiece->GetName()) << "named after itself";
            strProducts += pPiece->GetProductCode();
        }
        std::sort(strProducts.begin(), strProducts.end());
        EXPECT_EQ(strProducts, "PPQ");
        EXPECT_EQ(pPallet->CountProduct("P", "") + pPallet->CountProduct("Q", ""), 0);
        EXPECT_NE(w.GetState(), W::ILM_STATE_ARRIVED);
    }
    // A product without a master gives no piece, and a child without a limit never runs out:
    // both are process errors, and the pallet keeps its pieces.
    for (const auto& [pszProduct, nPieces] : {std::pair{"X", 2}, std::pair{"P", -1}})
    {
        SHandling e;
        W& w = *e.pWorker;
        AddProductMaster(e);
        CSinkDevice* pB = e.Sink("B", 2.0f);
        auto* pPallet = e.Add(new CGLPallet(0, 0, 0, "PAL", 60, &e.doc, nullptr));
        CGLBoxOfCarton* pCarton = e.Carton("C", "C", nPieces);
        pCarton->SetProductCode(pszProduct);
        SHandling::Put(pPallet, pCarton);
        w.GiveLoad(pPallet, 1);
        e.Arrive("DELIVER_CONTENTS_ALL_OF_CHILD", pB);
        EXPECT_THROW(e.Step(), SIM_ERR) << pszProduct;
        EXPECT_TRUE(pB->GetWorkList().empty());
        EXPECT_EQ(pCarton->GetQuantity(), nPieces);
    }
}

// The pieces in a folding container on a pallet are the pallet's pieces too: emptying the
// pallet hands them over one by one with those of a carton standing on it, and the worker
// leaves only once none is left.
TEST(WorkerDelivery, AllContentsOfAPalletIncludeThePiecesOfAContainerOnIt)
{
    SHandling e;
    W& w = *e.pWorker;
    AddProductMaster(e);
    CSinkDevice* pB = e.Sink("B", 2.0f);
    auto* pPallet = e.Add(new CGLPallet(0, 0, 0, "PAL", 60, &e.doc, nullptr));
    auto* pContainer = e.Add(new CGLOricon(0, 0, 0, "O1", 61, &e.doc, nullptr));
    ASSERT_EQ(pContainer->AddBox(e.Carton("TWO", "C2", 2)), 1);
    ASSERT_EQ(pPallet->AddBox(pContainer), 1);
    CGLBoxOfCarton* pOne = e.Carton("ONE", "C1", 1);
    pOne->SetProductCode("Q");
    ASSERT_EQ(pPallet->AddBox(pOne), 1);
    ASSERT_EQ(pPallet->CountProduct("P", ""), 2);
    w.GiveLoad(pPallet, 1);
    e.Queue({"DELIVER_CONTENTS_ALL_OF_CHILD, B"});
    ASSERT_TRUE(e.RunToIdle());
    std::string strProducts;
    for (CGLElement* p : pB->GetWorkList())
    {
        auto* pPiece = dynamic_cast<CGLBoxOfCarton*>(p);
        ASSERT_NE(pPiece, nullptr);
        EXPECT_EQ(pPiece->GetQuantity(), 1);
        strProducts += pPiece->GetProductCode();
    }
    std::sort(strProducts.begin(), strProducts.end());
    EXPECT_EQ(strProducts, "PPQ");
    EXPECT_EQ(pPallet->CountProduct("P", "") + pPallet->CountProduct("Q", ""), 0);
}

TEST(WorkerDeviceActions, InventoryCheckWaitsForTheStationsPalletAndTakesItsCheckTime)
{
    SHandling e;
    W& w = *e.pWorker;
    w.SetForm(1); // a worker that spends handling times
    const CProductMasterDB& master = AddProductMaster(e);
    auto* pStation = e.Add(new CGLDePalletizingStation);
    pStation->m_strName = "DEPAL";
    auto* pSection =
        e.Add(new CGLOutputSection(2.0f, 0.0f, 0.0f, "OUTPUT_1", 70, &e.doc, pStation));
    pStation->AttachOutputSection(pSection);
    w.SetStatusText(57, "P");
    e.Arrive("CHECK_INVENTORY", pSection);
    for (int i = 0; i < 5; ++i)
        e.Step();
    EXPECT_EQ(w.GetState(), W::ILM_STATE_ARRIVED) << "no pallet at the station yet";
    auto* pPallet = e.Add(new CGLPalletOfBara(0, 0, 0, "PB", 71, &e.doc, nullptr));
    pPallet->AddBox(e.Carton("C", "C", 3));
    ASSERT_EQ(pStation->AddBox(pPallet), 1);
    ASSERT_EQ(pStation->GetHeldLoad(), pPallet);
    const float fCheck = master.GetLoadCheckTime(pPallet, "P", 0);
    ASSERT_GT(fCheck, 1.0f);
    e.Step();
    EXPECT_EQ(w.GetState(), W::ILM_STATE_LEAVE);
    int nSteps = 0;
    while (w.GetState() == W::ILM_STATE_LEAVE && nSteps < 100)
    {
        e.Step();
        ++nSteps;
    }
    EXPECT_NEAR(static_cast<float>(nSteps) * 0.1f, fCheck, 0.25f) << "the check time is spent";

    // Any other device has nothing to check.
    SHandling f;
    f.Arrive("CHECK_INVENTORY", f.Sink("B", 2.0f));
    f.Step();
    EXPECT_NE(f.pWorker->GetState(), W::ILM_STATE_ARRIVED);
}

namespace
{
// The worker's missing list: rows of product and quantity in the default column layout.
void SetMissing(W& w, std::initializer_list<std::pair<const char*, int>> rows)
{
    auto* pList = new CObList;
    for (const auto& [pszProduct, n] : rows)
    {
        auto* pRow = new CStringArray;
        pRow->m_aTexts.resize(28);
        pRow->m_aTexts[8] = pszProduct;
        pRow->m_aTexts[25] = std::to_string(n);
        pList->AddTail(pRow);
    }
    w.MissingList() = pList;
}

Texts ElementNames(const CElementList& list)
{
    Texts names;
    for (const CGLElement* p : list)
        names.push_back(p->m_strName);
    return names;
}
} // namespace

TEST(WorkerPickup, MissingPiecesForADestinationPalletAreCountedOffAndTaken)
{
    struct SCase
    {
        const char* pszProduct; // of the missing row
        int nFirstPieces;       // of the first carton for D1; -1: an unlimited carton
        bool bTaken;
    };
    for (const SCase& c : {SCase{"P", 2, true}, SCase{"Q", 2, false}, SCase{"P", -1, false}})
    {
        SHandling e;
        W& w = *e.pWorker;
        CGLConveyer* pA = e.Conveyor("A", 2.0f);
        auto* pPallet = e.Add(new CGLPalletOfBara(0, 0, 0, "PB", 50, &e.doc, nullptr));
        pPallet->SetBarCode("PB");
        SHandling::Put(pA, pPallet);
        for (const auto& [pszName, pszDest, nPieces] :
             {std::tuple{"C1", "D1", c.nFirstPieces}, std::tuple{"C2", "D2", 3},
              std::tuple{"C3", "D1", 1}})
        {
            CGLBoxOfCarton* pCarton = e.Carton(pszName, pszName, nPieces);
            pCarton->SetDestBarCode(pszDest);
            SHandling::Put(pPallet, pCarton);
        }
        SetMissing(w, {{c.pszProduct, 3}});
        const Texts line = {"PICKUP_MISSING_BY_DESTINATION_BARCODE, A, 1, PB, 0, D1, BARA"};
        if (c.bTaken)
        {
            e.Queue(line);
            ASSERT_TRUE(e.RunToIdle());
            EXPECT_EQ(ElementNames(w.GetWorkList()), (Texts{"C1", "C3"}));
            EXPECT_EQ(ElementNames(pPallet->GetWorkList()), Texts{"C2"});
            EXPECT_EQ(w.MissingList(), nullptr) << "the missing list is used up";
        }
        else if (c.nFirstPieces > 0)
        {
            EXPECT_TRUE(Fails(e, line)) << "a piece that is not missing cannot be placed";
            EXPECT_TRUE(w.GetWorkList().empty());
            EXPECT_EQ(pPallet->CountProduct("P", ""), 6) << "no piece is deleted or lost";
        }
        else
        {
            // The unlimited carton covers the whole need and keeps pieces: it is not counted
            // off, and what is missing does not grow by its -1.
            EXPECT_TRUE(Fails(e, line));
            EXPECT_TRUE(w.GetWorkList().empty());
            EXPECT_EQ(pPallet->GetProductQuantity("P"), -1) << "the unlimited carton is back";
            ASSERT_NE(w.MissingList(), nullptr);
            EXPECT_TRUE(w.MissingList()->IsEmpty());
        }
    }
}

TEST(WorkerDelivery, MissingPiecesForADestinationPalletGoToTheReceiver)
{
    for (bool bMissing : {true, false})
    {
        SHandling e;
        W& w = *e.pWorker;
        CSinkDevice* pB = e.Sink("B", 2.0f);
        for (const auto& [pszName, pszDest] :
             {std::pair{"C1", "D1"}, std::pair{"C2", "D2"}, std::pair{"C3", "D1"}})
        {
            CGLBoxOfCarton* pCarton = e.Carton(pszName, pszName, 1);
            pCarton->SetDestBarCode(pszDest);
            w.AddBox(pCarton);
        }
        SetMissing(w, {{bMissing ? "P" : "Q", 2}});
        const Texts line = {"DELIVER_MISSING_BY_DESTINATION_BARCODE, B, 0, D1, 0, BARA"};
        if (bMissing)
        {
            e.Queue(line);
            ASSERT_TRUE(e.RunToIdle());
            EXPECT_EQ(pB->m_Received, (Texts{"C1", "C3"}));
            EXPECT_EQ(ElementNames(w.GetWorkList()), Texts{"C2"});
            EXPECT_EQ(w.MissingList(), nullptr) << "the missing list is used up";
        }
        else
        {
            EXPECT_TRUE(Fails(e, line));
            EXPECT_TRUE(pB->m_Received.empty());
            EXPECT_EQ(ElementNames(w.GetWorkList()), (Texts{"C2", "C1", "C3"}))
                << "the refused loads go back to the worker";
        }
    }
    SHandling e;
    EXPECT_TRUE(Fails(e, {"DELIVER_MISSING_BY_DESTINATION_BARCODE, B, 0, D1, 0, BARA"}))
        << "no device";
}

// A device receives by the same packing rules as the worker: a pallet of loose goods with an
// item container is counted off container by container and then handed over whole; in BARA its
// cartons go one by one and the emptied pallet leaves the model.
TEST(WorkerDelivery, MissingPiecesGoToADeviceByThePackingRulesOfTheCaseType)
{
    for (const char* pszCaseType : {"ORICON_AND_BARA_INTO_ITEM_ORICON", "BARA"})
    {
        SHandling e;
        W& w = *e.pWorker;
        CSinkDevice* pB = e.Sink("B", 2.0f);
        auto* pPallet = e.Add(new CGLPalletOfBara(0, 0, 0, "PB", 50, &e.doc, nullptr));
        pPallet->SetBarCode("PB");
        pPallet->SetSize(1.2f, 1.0f, 1.0f);
        pPallet->SetDestBarCode("D1");
        CGLBoxOfCarton* pCarton = e.Carton("C1", "C1", 2);
        if (std::string(pszCaseType) == "BARA")
            ASSERT_EQ(pPallet->AddBox(pCarton), 1);
        else
        {
            auto* pContainer = e.Add(new CGLOricon(0, 0, 0, "O1", 51, &e.doc, nullptr));
            pContainer->SetBarCode("O1");
            pContainer->SetSize(0.6f, 0.4f, 0.3f);
            ASSERT_EQ(pContainer->AddBox(pCarton), 1);
            ASSERT_EQ(pPallet->AddBox(pContainer), 1);
        }
        w.AddBox(pPallet);
        SetMissing(w, {{"P", 2}});
        e.Queue(
            {std::string("DELIVER_MISSING_BY_DESTINATION_BARCODE, B, 0, D1, 0, ") + pszCaseType});
        ASSERT_TRUE(e.RunToIdle()) << pszCaseType;
        EXPECT_EQ(w.MissingList(), nullptr) << pszCaseType << ": the missing list is used up";
        EXPECT_TRUE(w.GetWorkList().empty()) << pszCaseType;
        if (std::string(pszCaseType) == "BARA")
        {
            EXPECT_EQ(pB->m_Received, Texts{"C1"});
            EXPECT_FALSE(e.doc.IsInElementList(pPallet)) << "the emptied pallet leaves the model";
        }
        else
        {
            EXPECT_EQ(pB->m_Received, Texts{"PB"});
            EXPECT_EQ(pPallet->GetParentDevice(), pB);
            EXPECT_EQ(pPallet->CountProduct("P", ""), 2) << "the pieces went back where they lay";
        }
    }
}

TEST(WorkerShipment, StoreInformationGoesIntoThePalletOfLooseGoodsHandled)
{
    {
        SHandling e;
        e.pWorker->AddBox(e.Box("BOX", "B"));
        EXPECT_TRUE(Fails(e, {"SET_INFO_INTO_PALLET, @info"})) << "no pallet of loose goods";
    }
    SHandling e;
    W& w = *e.pWorker;
    auto* pPallet = e.Add(new CGLPalletOfBara(0, 0, 0, "PB", 50, &e.doc, nullptr));
    w.GiveLoad(pPallet, 1);
    auto* pInfo = new CStringList;
    pInfo->m_aTexts = {"S1", "S2"};
    w.GetVariables().SetList("@info", pInfo);
    w.GetVariables().SetString("@text", "S9");
    e.Queue({"SET_INFO_INTO_PALLET, @info"});
    ASSERT_TRUE(e.RunToIdle());
    std::vector<std::string> texts;
    pPallet->GetTextList(texts);
    EXPECT_EQ(texts, (Texts{"S1", "S2"}));
    pInfo->m_aTexts.push_back("S3");
    e.Queue({"SET_INFO_INTO_PALLET, @text", "SET_INFO_INTO_PALLET, @nothing"});
    ASSERT_TRUE(e.RunToIdle()) << "a variable without a string list completes";
    texts.clear();
    pPallet->GetTextList(texts);
    EXPECT_EQ(texts, (Texts{"S1", "S2"})) << "a copy, unchanged since";
}

namespace
{
// A case at a temporary placement station that keeps the names of the loads it takes; it
// refuses the load named m_strRefused.
class CStationCase : public CGLPalletOfBara
{
public:
    CStationCase(const char* pszName, CQoremuDoc& doc)
        : CGLPalletOfBara(0, 0, 0, pszName, 0, &doc, nullptr)
    {
    }
    int AddBox(CGLElement* pLoad) override
    {
        if (pLoad->GetName() == m_strRefused)
            return 0;
        m_Received.push_back(pLoad->GetName());
        GetWorkList().push_back(pLoad);
        pLoad->SetParentDevice(this);
        if (pLoad->GetName() == m_strFilledBy)
            SetClosed(true);
        return 1;
    }
    std::string m_strRefused;
    std::string m_strFilledBy; // the load after which the case is full
    Texts m_Received;
};
} // namespace

// The carried loads go into the case the worker fills at a temporary placement station: the
// one it remembers there, else the one the line names, else a started case the station offers.
// The last one of a case still goes in and makes the next delivery choose anew.
TEST(WorkerDelivery, CheckLastOneFillsTheCaseTheWorkerRemembersAtTheStation)
{
    const std::string strLine = "DELIVER_CHECK_LAST_ONE, ST";
    struct SCase
    {
        const char* pszWhat;
        std::string strLine;
        const char* pszRemembered; // before the line; "" nothing
        const char* pszRefused;    // the load the case KE refuses
        bool bLastOne;             // L3 is the last one of its case
        const char* pszInto;       // the case L1..L3 went into; "" none (the worker waits)
        const char* pszAfter;      // remembered afterwards
        Texts carried;             // left with the worker
    };
    const Texts all = {"L1", "L2", "L3"};
    const SCase cases[] = {
        {"remembered", strLine, "KE", "", false, "KE", "KE", {}},
        {"named by BarCode", strLine + ", KE", "", "", false, "KE", "KE", {}},
        {"remembered before named", strLine + ", KE", "KO", "", false, "KO", "KO", {}},
        {"a started case offered", strLine, "", "", false, "KO", "KO", {}},
        {"the last one closes the case", strLine + ", KE", "", "", true, "KE", "", {}},
        {"timed form",
         "DELIVER_CHECK_LAST_ONE_WITH_TIME_LOG, ST, KE, , 0",
         "",
         "",
         false,
         "KE",
         "KE",
         {}},
        {"a remembered case that left", strLine, "GONE", "", false, "KO", "KO", {}},
        {"a full case is forgotten for a started one", strLine, "KF", "", false, "KO", "KO", {}},
        {"no case at all", "DELIVER_CHECK_LAST_ONE, ST2", "", "", false, "", "", all},
        {"a refusal ends the pass", strLine + ", KE", "", "L2", false, "KE", "KE", {"L2", "L3"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        SHandling e;
        W& w = *e.pWorker;
        auto* pStation = e.Add(new CGLKarioki(3.0f, 0.0f, 0.0f, "ST", 71, &e.doc));
        auto* pNoCase = e.Add(new CGLKarioki(3.0f, 0.0f, 3.0f, "ST2", 72, &e.doc));
        std::map<std::string, CStationCase*> station;
        for (const char* psz : {"KF", "KE", "KO"})
        {
            station[psz] = e.Add(new CStationCase(psz, e.doc));
            SHandling::Put(pStation, station[psz]);
        }
        station["KF"]->SetClosed(true);
        SHandling::Put(station["KF"], e.Box("F1", "F1"));
        SHandling::Put(station["KO"], e.Box("O1", "O1"));
        station["KE"]->m_strRefused = c.pszRefused;
        auto* pFull = e.Add(new CStationCase("KF2", e.doc));
        pFull->SetClosed(true);
        SHandling::Put(pFull, e.Box("F2", "F2"));
        SHandling::Put(pNoCase, pFull);
        for (const std::string& str : all)
            w.AddBox(e.Box(str.c_str(), str.c_str()));
        w.GetWorkList().back()->SetLoadMark2(c.bLastOne ? 1 : 0);
        const int nDelivered = w.GetDeliveredCount();
        if (*c.pszRemembered != 0)
            w.GetStationCases().SetAt("ST", c.pszRemembered);

        e.Queue({c.strLine});
        ASSERT_TRUE(e.RunUntil([&] { return e.Idle() || w.GetState() == W::ILM_STATE_ARRIVED; }));
        for (int i = 0; i < 5; ++i)
            e.Step();
        Texts carried;
        for (CGLElement* p : w.GetWorkList())
            carried.push_back(p->GetName());
        EXPECT_EQ(carried, c.carried);
        for (const auto& [strName, pCase] : station)
        {
            const bool bInto = strName == c.pszInto;
            Texts expected;
            for (const std::string& str : all)
                if (bInto && std::find(c.carried.begin(), c.carried.end(), str) == c.carried.end())
                    expected.push_back(str);
            EXPECT_EQ(pCase->m_Received, expected) << strName;
        }
        std::map<std::string, std::string> remembered;
        if (*c.pszAfter != 0)
            remembered["ST"] = c.pszAfter;
        EXPECT_EQ((std::map<std::string, std::string>(w.GetStationCases().begin(),
                                                      w.GetStationCases().end())),
                  remembered);
        if (c.carried.empty())
        {
            EXPECT_TRUE(e.Idle());
            EXPECT_EQ(w.GetCarriedStackHeight(), 0.0f);
            EXPECT_EQ(w.GetDeliveredCount(), nDelivered + 1);
        }
        else
        {
            EXPECT_EQ(w.GetState(), W::ILM_STATE_ARRIVED) << "waits";
            EXPECT_EQ(w.GetDeliveredCount(), nDelivered);
        }
    }
    // A device that is no temporary placement station is a process error; the run reset forgets
    // the cases.
    SHandling e;
    e.Conveyor("BELT", 3.0f);
    e.pWorker->AddBox(e.Box("L1", "L1"));
    e.pWorker->GetStationCases().SetAt("ST", "KE");
    EXPECT_TRUE(Fails(e, {"DELIVER_CHECK_LAST_ONE, BELT"}));
    EXPECT_EQ(e.pWorker->GetWorkList().size(), 1u);
    e.pWorker->ResetForRun();
    EXPECT_TRUE(e.pWorker->GetStationCases().IsEmpty());
}

// A case that fills up in the middle of a delivery takes no more; the worker goes on with the
// started case the station offers rather than wait for the full one to be taken away.
TEST(WorkerDelivery, CheckLastOneGoesOnIntoAnotherCaseWhenTheRememberedOneIsFull)
{
    SHandling e;
    W& w = *e.pWorker;
    auto* pStation = e.Add(new CGLKarioki(3.0f, 0.0f, 0.0f, "ST", 71, &e.doc));
    auto* pKE = e.Add(new CStationCase("KE", e.doc));
    auto* pKO = e.Add(new CStationCase("KO", e.doc));
    SHandling::Put(pStation, pKE);
    SHandling::Put(pStation, pKO);
    SHandling::Put(pKO, e.Box("O1", "O1"));
    pKE->m_strFilledBy = "L2";
    for (const char* psz : {"L1", "L2", "L3", "L4"})
        w.AddBox(e.Box(psz, psz));
    e.Queue({"DELIVER_CHECK_LAST_ONE, ST, KE"});
    ASSERT_TRUE(e.RunToIdle()) << "no wait on the full case";
    EXPECT_EQ(pKE->m_Received, (Texts{"L1", "L2"}));
    EXPECT_EQ(pKO->m_Received, (Texts{"L3", "L4"}));
    const std::string* pRemembered = w.GetStationCases().Find("ST");
    ASSERT_NE(pRemembered, nullptr);
    EXPECT_EQ(*pRemembered, "KO");
}

// The case a worker fills at a temporary placement station goes with the model: saved between
// two deliveries and reopened, the worker fills the same case, not the started case the station
// would offer to a worker that remembers none.
TEST(WorkerDelivery, CheckLastOneFillsTheRememberedCaseAfterTheModelIsReopened)
{
    SHandling e;
    W& w = *e.pWorker;
    auto* pStation = e.Add(new CGLKarioki(3.0f, 0.0f, 0.0f, "ST", 71, &e.doc));
    for (const char* psz : {"KO", "KE"})
        SHandling::Put(pStation, e.Add(new CGLOricon(0, 0, 0, psz, 0, &e.doc, nullptr)));
    SHandling::Put(pStation->GetWorkList().front(), e.Box("O1", "O1")); // KO, first, is started
    w.AddBox(e.Box("L1", "L1"));
    e.Queue({"DELIVER_CHECK_LAST_ONE, ST, KE"});
    ASSERT_TRUE(e.RunToIdle());
    ASSERT_EQ(pStation->GetWorkList().back()->GetWorkList().size(), 1u) << "L1 went into KE";
    w.AddBox(e.Box("L2", "L2"));
    e.Queue({"DELIVER_CHECK_LAST_ONE, ST"});

    CQoremuDoc again;
    W* pWorker = SaveAndReopen(e, again);
    CGLElement* pKE = again.FindElementByName("KE");
    ASSERT_NE(pWorker, nullptr);
    ASSERT_NE(pKE, nullptr);
    for (int i = 0; i < 300 && !pWorker->GetWorkList().empty(); ++i)
        pWorker->TransferStep(0.1f, 0, nullptr);
    Texts inKE;
    for (CGLElement* p : pKE->GetWorkList())
        inKE.push_back(p->GetName());
    EXPECT_EQ(inKE, (Texts{"L1", "L2"}));
}

namespace
{
// A load that holds the given number of pieces.
struct SHandledPiecesBox : CGLBox
{
    explicit SHandledPiecesBox(int n) : m_nPieces(n) {}
    int CountPieces() override { return m_nPieces; }
    int m_nPieces;
};
} // namespace

// The arrival at the device counts what the worker carries for the progress reports and the
// work texts of the logs; a selection delivery describes the one load it takes out instead.
TEST(WorkerDelivery, TheArrivalCountsTheCarriedPiecesForReportsAndLogs)
{
    struct SCase
    {
        const char* pszLine;
        const char* pszReport;
        int nHandled;
        bool bInCart; // the boxes in a cart in hand (where a selection looks), else carried
    };
    for (const SCase& c : {
             SCase{"DELIVER, B", "REPORT_ARRIVE_DONE", 9, false},
             SCase{"DELIVER_SELECTION, B, C2, ", "REPORT_SHIP_DONE", 5, true},
         })
    {
        SHandling e;
        W& w = *e.pWorker;
        CSinkDevice* pB = e.Sink("B", 2.0f);
        CGLBox* pCart = c.bInCart ? e.Box("CART", "CART") : nullptr;
        for (const auto& [pszName, nPieces] : {std::pair{"C1", 4}, {"C2", 5}})
        {
            auto* pBox = e.Add(new SHandledPiecesBox(nPieces));
            pBox->m_strName = pszName;
            pBox->SetBarCode(pszName);
            if (pCart != nullptr)
                SHandling::Put(pCart, pBox);
            else
                w.AddBox(pBox);
        }
        if (pCart != nullptr)
            w.GiveLoad(pCart, 1);
        const int nTable = std::string(c.pszReport) == "REPORT_SHIP_DONE" ? 1 : 0;
        const int nBefore = e.doc.GetSmallTable(nTable, 3);
        e.Queue({c.pszLine, c.pszReport});
        ASSERT_TRUE(e.RunToIdle()) << c.pszLine;
        EXPECT_FALSE(pB->m_Received.empty());
        EXPECT_EQ(w.GetHandledCount(), c.nHandled) << c.pszLine;
        EXPECT_EQ(e.doc.GetSmallTable(nTable, 3) - nBefore, c.nHandled) << c.pszLine;
        EXPECT_EQ(w.GetStatusText(W::TEXT_WORK_COUNTS).substr(0, 2),
                  std::to_string(c.nHandled) + ",")
            << c.pszLine;
    }
}

// The pieces counted at the arrival go with the model: saved after the delivery and before the
// progress report and reopened, the report adds the pieces the worker delivered.
TEST(WorkerDelivery, TheArrivalsPieceCountReachesTheReportOnceReopened)
{
    SHandling e;
    W& w = *e.pWorker;
    auto* pSink = new CGLPartSink;
    pSink->m_strName = "B";
    pSink->SetPosition(2.0f, 0.0f, 1.0f);
    e.Add(pSink);
    w.AddBox(e.Carton("C1", "C1", 4));
    w.AddBox(e.Carton("C2", "C2", 5));
    e.Queue({"DELIVER, B", "WAIT, 1", "REPORT_ARRIVE_DONE"});
    ASSERT_TRUE(e.RunUntil([&] { return w.GetState() == W::ILM_STATE_WAIT; }));
    ASSERT_TRUE(w.GetWorkList().empty()) << "delivered";
    CQoremuDoc again;
    W* pWorker = SaveAndReopen(e, again);
    ASSERT_NE(pWorker, nullptr);
    const int nBefore = again.GetSmallTable(0, 3);
    for (int i = 0; i < 100 && !pWorker->GetPendingLines().empty(); ++i)
        pWorker->TransferStep(0.1f, 0, nullptr);
    pWorker->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(again.GetSmallTable(0, 3) - nBefore, 9);
}

// At a temporary placement station the worker stands where the station says for the load of
// the command, at the station's output or input end at that load's place, and faces the load's
// reach point: not at the station's box corner. The keyword chooses the station's query:
// the line's barcode, the load's name, the carried work, the case destination
// (PalletID), the container of the contents barcode, and the product (the pickup's source of
// the product; the delivery's spot for the carried case).
TEST(WorkerStation, TheStationTellsWhereToStandForTheCommandsLoad)
{
    enum class EQuery
    {
        key,     // the three pick points of the station's load of pszKey
        product, // the pick points of the station's source of product P
        carried, // where the station would put the carried load
    };
    struct SCase
    {
        const char* pszLine;
        int nInputDirection, nOutputDirection;
        bool bOutput; // a pickup stands at the output end
        EQuery query;
        const char* pszKey;
    };
    for (const SCase& c : {
             SCase{"PICKUP_BY_BARCODE, ST, B2", 0, 0, true, EQuery::key, "B2"},
             SCase{"PICKUP_BY_BARCODE, ST, B2", 0, 1, true, EQuery::key, "B2"},
             SCase{"PICKUP_BY_NAME, ST, BOX_B2, 0", 0, 1, true, EQuery::key, "B2"},
             SCase{"DELIVER, ST", 1, 0, false, EQuery::carried, ""},
             SCase{"DELIVER_BY_CASE_DESTINATION, ST, B3, 0, 0", 0, 0, false, EQuery::key, "B3"},
             SCase{"DELIVER_BY_CASE_DESTINATION_WITH_TIME_LOG, ST, B3, 0, 0, 0, , ", 1, 0, false,
                   EQuery::key, "B3"},
             SCase{"DELIVER_CONTENTS_BY_CONTENTS_BARCODE, ST, B3", 0, 0, false, EQuery::key, "B3"},
             SCase{"DELIVER_CONTENTS_BY_CONTENTS_BARCODE, ST, B3", 1, 0, false, EQuery::key, "B3"},
             SCase{"PICKUP_BY_SYOUHIN_CODE, ST, FULL_CASE_ONLY, , , , P, 1, 0, 0, 0", 0, 0, true,
                   EQuery::product, ""},
             SCase{"PICKUP_BY_SYOUHIN_CODE2, ST, FULL_CASE_ONLY, , , , , P, 1, 0, 0, 0", 0, 1, true,
                   EQuery::product, ""},
             SCase{"DELIVER_BY_SYOUHIN_CODE, ST, , P, 2, 1, 1", 0, 0, false, EQuery::carried, ""},
             SCase{"DELIVER_BY_SYOUHIN_CODE, ST, , P, 2, 1, 1", 1, 0, false, EQuery::carried, ""},
         })
    {
        SHandling e;
        W& w = *e.pWorker;
        AddProductMaster(e); // the pieces a delivery takes out of its case are cartons of P
        w.SetPosition(-6.0f, 0.0f, 0.0f);
        auto* pStation = e.Add(new CGLKarioki(3.0f, 0.0f, 0.0f, "ST", 71, &e.doc));
        pStation->SetInputDirection(c.nInputDirection);
        pStation->SetOutputDirection(c.nOutputDirection);
        pStation->m_fInputGap = pStation->m_fOutputGap = 0.5f;
        // A folding container of product P that holds all its pieces.
        auto oricon = [&e](const char* pszName, int nPieces)
        {
            auto* pCase = dynamic_cast<CGLOricon*>(e.doc.CreateOricon());
            pCase->m_strName = pszName;
            pCase->SetBarCode(pszName);
            auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(e.doc.CreateBoxOfCarton());
            pCarton->SetProductCode("P");
            pCarton->SetQuantity(nPieces);
            pCarton->SetInnersPerOuter(1);
            pCarton->SetInnerPieces(nPieces);
            pCase->AddBox(pCarton);
            return pCase;
        };
        // Each load at its own place across the station, so that each query has its own answer.
        auto* pCaseB3 = e.Add(new CGLPalletOfBara(0, 0, 0, "CASE_B3", 53, &e.doc, nullptr));
        pCaseB3->SetBarCode("B3");
        CGLElement* const loads[] = {e.Box("BOX_B1", "B1"), e.Box("BOX_B2", "B2"), pCaseB3,
                                     oricon("O1", 4)};
        for (CGLElement* p : loads)
            ASSERT_EQ(pStation->AddBox(p), 1);
        float fAcross = -0.3f;
        for (CGLElement* p : loads)
        {
            p->SetPositionY(fAcross);
            fAcross += 0.2f;
        }
        CGLElement* pCarried = nullptr;
        const std::string strLine = c.pszLine;
        if (strLine.starts_with("DELIVER_BY_SYOUHIN_CODE"))
            w.AddBox(pCarried = oricon("CARRIED", 6));
        else if (!c.bOutput)
        {
            CGLBox* pBox = e.Box("BOX_C", "C");
            pBox->SetDestination("ST");
            pBox->SetDestBarCode("B3");
            w.AddBox(pCarried = pBox);
        }
        // Where the station answers before the command changes what it holds.
        float afStand[3] = {}, afReach[3] = {};
        CGLKarioki::SPickPoints points;
        switch (c.query)
        {
        case EQuery::key:
            pStation->GetPickPointsByKey(c.pszKey, points);
            break;
        case EQuery::product:
            pStation->GetProductPickPoints("FULL_CASE_ONLY", 0, "P", points);
            break;
        case EQuery::carried:
            pStation->GetInputPointForLoad(&afStand[0], &afStand[1], &afStand[2], pCarried);
            pStation->GetPlacePointForLoad(&afReach[0], &afReach[1], &afReach[2], pCarried);
            break;
        }
        if (c.query != EQuery::carried)
        {
            const float* pfStand = c.bOutput ? points.afOutput : points.afInput;
            std::copy(pfStand, pfStand + 3, afStand);
            std::copy(points.afReach, points.afReach + 3, afReach);
        }
        std::map<std::string, float> across; // each load's reach point, across the station
        for (CGLElement* p : loads)
        {
            CGLKarioki::SPickPoints other;
            pStation->GetPickPointsByKey(p->GetBarCode(), other);
            across[p->GetBarCode()] = other.afReach[2];
        }
        SCOPED_TRACE(c.pszLine);
        e.Queue({c.pszLine});
        ASSERT_TRUE(e.RunToIdle()) << c.pszLine;
        EXPECT_NEAR(w.GetFacePoint()[0], afReach[0], 1e-4) << c.pszLine;
        EXPECT_NEAR(w.GetFacePoint()[2], afReach[2], 1e-4) << c.pszLine;
        // The worker stands on the line from the reach point through the stand point, at or
        // beyond the stand point (the stand-off of its form).
        const double dx = afStand[0] - afReach[0], dy = afStand[2] - afReach[2];
        const double px = w.GetPositionX() - afReach[0], py = w.GetPositionY() - afReach[2];
        EXPECT_NEAR(dx * py - dy * px, 0.0, 1e-3) << c.pszLine;
        EXPECT_GE(dx * px + dy * py, dx * dx + dy * dy - 1e-3) << c.pszLine;
        const double dEnd = c.bOutput ? (c.nOutputDirection != 0 ? -2.0 : 2.0)
                                      : (c.nInputDirection != 0 ? -2.0 : 2.0);
        EXPECT_NEAR(afStand[0], 3.0 + dEnd, 1e-4) << "the end of the 3 m station plus the gap";
        // The answer is that of the load the query is about, and of no other.
        if (c.query == EQuery::carried)
            continue;
        for (const auto& [strCode, fAcross] : across)
        {
            EXPECT_EQ(std::fabs(fAcross - afReach[2]) < 1e-4f,
                      strCode == (c.query == EQuery::key ? c.pszKey : "O1"))
                << c.pszLine << ": " << strCode;
        }
    }
}

// A spot reserved for a load, too short to take it, keeps the load's barcode after the load has
// come and been placed elsewhere on the station; a pickup by that barcode goes to the load.
TEST(WorkerStation, APickupByBarcodeGoesToTheLoadNotToTheSpotReservedForIt)
{
    SHandling e;
    W& w = *e.pWorker;
    w.SetPosition(-6.0f, 0.0f, 0.0f);
    auto* pStation = e.Add(new CGLKarioki(3.0f, 0.0f, 0.0f, "ST", 71, &e.doc));
    pStation->m_fInputGap = pStation->m_fOutputGap = 0.5f;
    pStation->SetRearrange(0); // the spot stays before the load in the station's list
    CGLBox* pB2 = e.Box("BOX_B2", "B2");
    ASSERT_EQ(pStation->ReserveSpot(pB2, 1, 1, 0.2f, 1.0f, 0.2f), 1); // a row of its own
    ASSERT_EQ(pStation->AddBox(pB2), 1);
    float fSpotX = 0, fSpotH = 0, fSpotY = 0;
    ASSERT_EQ(pStation->FindMarkedDummyPosition("B2", &fSpotX, &fSpotH, &fSpotY), 1);
    ASSERT_GT(std::fabs(fSpotY - pB2->GetPositionY()), 0.1f) << "the spot and the load apart";
    float afReach[3] = {};
    pStation->GetShelfPoint(0.0, pB2->GetPositionZ(), pB2->GetPositionY(), &afReach[0], &afReach[1],
                            &afReach[2]);
    e.Queue({"PICKUP_BY_BARCODE, ST, B2"});
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(pB2->GetParentDevice(), &w);
    EXPECT_NEAR(w.GetFacePoint()[0], afReach[0], 1e-4);
    EXPECT_NEAR(w.GetFacePoint()[2], afReach[2], 1e-4);
}

namespace
{
// A load with set answers to the load model's piece, unit, inner-pack, key-map and item-count
// questions, as the work texts read them.
class CLoggedBox : public CGLBox
{
public:
    CLoggedBox(const char* pszName, int nId, int nPieces, std::vector<std::string> keys1,
               std::vector<std::string> keys2)
        : CGLBox(0, 0, 0, pszName, pszName, nId, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr),
          m_nPieces(nPieces), m_Keys1(std::move(keys1)), m_Keys2(std::move(keys2))
    {
    }
    int CountPieces() override { return m_nPieces; }
    int CountUnits(const std::string& /*strKey*/) override { return 2; }
    int IsInnerPack() override { return 1; }
    void FillDataMaps(CTextCountMap& map1, CTextCountMap& map2, int /*nKind*/) override
    {
        for (const std::string& s : m_Keys1)
            ++map1[s];
        for (const std::string& s : m_Keys2)
            ++map2[s];
    }
    // The pieces of the load for each of its first keys.
    int CountItems(const std::string& strKey, const std::string& /*strKey2*/) override
    {
        return std::find(m_Keys1.begin(), m_Keys1.end(), strKey) != m_Keys1.end() ? m_nPieces : 0;
    }

private:
    int m_nPieces;
    std::vector<std::string> m_Keys1, m_Keys2;
};
} // namespace

// The worker of task master TM walks to a device, arrives and ends its work there through its
// lines; the end records of the planning and the work log then write the work texts that the
// arrival left (status text 17, the work counts, and 18, the work values),
// although the worker carries nothing any more. The start records count afresh.
TEST(WorkerLogs, TheEndLogsWriteTheTextsThatTheArrivalAtTheDeviceLeft)
{
    SHandling e;
    W& w = *e.pWorker;
    auto* pTaskMaster = new CGLTaskMaster;
    pTaskMaster->m_strName = "TM";
    e.Add(pTaskMaster);
    pTaskMaster->InitializeElement();
    pTaskMaster->SetExtraText("LOG7");
    pTaskMaster->SetProcessCode("05");
    for (int i = 0; i < 3; ++i)
        e.doc.GetRecord().m_strTexts[i] = "H" + std::to_string(i + 1);
    w.SetManagerName("TM");
    CSinkDevice* pB = e.Sink("B", 2.0f);
    CInsertionOrderedMap<std::string> codes;
    codes.SetAt("LOT", "7");
    codes.SetAt("ZONE", "N");
    for (CLoggedBox* pBox : {e.Add(new CLoggedBox("C1", 81, 4, {"a", "b"}, {"x"})),
                             e.Add(new CLoggedBox("C2", 82, 5, {"b", "c"}, {}))})
    {
        pBox->CopyAttributesTo(codes);
        w.AddBox(pBox);
    }
    e.Queue({"SET_START_KLV_LOG", "SET_START_WORK_LOG", "DELIVER, B", "SET_END_KLV_LOG",
             "SET_END_WORK_LOG"});
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(pB->m_Received, (Texts{"C1", "C2"}));
    EXPECT_TRUE(w.GetWorkList().empty());
    // 9 pieces, 4 units, 2 inner packs, the named values' keys, then the first key map (a ","
    // after every fifth key and at the end) and the second.
    const std::string strCounts = "9,4,2,LOT;ZONE;,a;b;c;,,x;";
    // Each first key with the pieces the worker carries of it.
    const std::string strValues = "a:;4:;b:;9:;c:;5:;";
    EXPECT_EQ(w.GetStatusText(W::TEXT_WORK_COUNTS), strCounts);
    EXPECT_EQ(w.GetStatusText(W::TEXT_WORK_VALUES), strValues);
    // The heads: the document's texts, the process code, manager, no order (code "ZZZZZ"), the
    // kind and the log code; the work log's: manager, "filename" and the kind.
    const std::vector<std::pair<int, std::string>> expected = {
        {25, "H1,H2,H3,05,TM,,ZZZZZ,0,LOG7," + strCounts},
        {46, "TM,filename,0," + strValues},
        {25, "H1,H2,H3,05,TM,,ZZZZZ,1,LOG7," + strCounts},
        {46, "TM,filename,1," + strValues},
    };
    EXPECT_EQ(e.doc.m_WorkLog, expected);
}

// A walk that ends a command (GOTO_POS, GOTO_AND_TURN) is an arrival too: the end record after
// it counts what the worker carries there (nothing, after its delivery), as the start record
// written at the same place does, not what it carried at the device before.
TEST(WorkerLogs, AWalkThatEndsACommandLeavesItsOwnArrivalCounts)
{
    for (const char* pszWalk : {"GOTO_POS, 0, 0, 0", "GOTO_AND_TURN, B"})
    {
        SHandling e;
        W& w = *e.pWorker;
        auto* pTaskMaster = new CGLTaskMaster;
        pTaskMaster->m_strName = "TM";
        e.Add(pTaskMaster);
        pTaskMaster->InitializeElement();
        w.SetManagerName("TM");
        CSinkDevice* pB = e.Sink("B", 2.0f);
        w.AddBox(e.Add(new CLoggedBox("C1", 81, 4, {"a"}, {})));
        e.Queue({"DELIVER, B", pszWalk, "SET_START_KLV_LOG", "SET_END_KLV_LOG"});
        ASSERT_TRUE(e.RunToIdle()) << pszWalk;
        EXPECT_EQ(pB->m_Received, (Texts{"C1"})) << pszWalk;
        ASSERT_EQ(e.doc.m_WorkLog.size(), 2u) << pszWalk;
        const std::string& strStart = e.doc.m_WorkLog[0].second;
        const std::string& strEnd = e.doc.m_WorkLog[1].second;
        // The records differ in their kind field (0 start, 1 end) only.
        const std::size_t nStartKind = strStart.find(",0,"), nEndKind = strEnd.find(",1,");
        ASSERT_NE(nStartKind, std::string::npos) << strStart;
        ASSERT_NE(nEndKind, std::string::npos) << strEnd;
        EXPECT_EQ(strEnd.substr(nEndKind + 3), strStart.substr(nStartKind + 3)) << pszWalk;
        EXPECT_EQ(strEnd.find("4,"), std::string::npos) << strEnd;
    }
}

// The start and arrival records a job sets are event-log entries (severity 0, kind 4) of
// "number,message,manager": the start one when the walk starts, the arrival one when it ends,
// once, and a second arrival record before the walk replaces the first.
TEST(WorkerLogs, StartAndArrivalRecordsAreTracedAsEventsOnce)
{
    SHandling e;
    e.Queue({"SET_LOG_AT_START_AND_ARRIVED, 1, a, 2, b", "SET_LOG_AT_ARRIVEDPOINT, 3, c",
             "GOTO_POS, 2, 0, 0", "GOTO_POS, 0, 0, 0"});
    ASSERT_TRUE(e.RunToIdle());
    const std::vector<std::pair<int, std::string>> expected = {{0, "1,a,JM"}, {0, "3,c,JM"}};
    EXPECT_EQ(e.doc.m_EventLog, expected);
    EXPECT_EQ(e.pWorker->GetStatusText(35), "");
    EXPECT_TRUE(e.doc.m_WorkLog.empty()) << "event records are not work-log lines";
}

// A worker told to walk backwards goes toward +X with its back first: it faces -X (heading -90)
// on the way, where without the setting it faces +X (heading 90). A model saved mid-walk goes on
// the same way once reopened, to the same place and heading as the copy never saved.
TEST(WorkerSettings, AWorkerWalkingBackwardsFacesAwayFromWhereItGoes)
{
    for (const bool bBackwards : {false, true})
    {
        SCOPED_TRACE(bBackwards ? "backwards" : "forwards");
        SHandling e;
        if (bBackwards)
            e.Queue({"SET_BACKWAYS"});
        e.Queue({"GOTO_POS, 4, 0, 0"});
        for (int i = 0; i < 10; ++i)
            e.Step();
        CQoremuDoc again;
        W* pReopened = SaveAndReopen(e, again);
        ASSERT_NE(pReopened, nullptr);
        for (W* pWorker : {e.pWorker, pReopened})
        {
            ASSERT_EQ(pWorker->GetState(), W::ILM_STATE_WALK);
            EXPECT_GT(pWorker->GetPositionX(), 0.5f) << "under way to +X";
            const double dHeading = pWorker->GetRotationZ() * 3.14159265358979 / 180.0;
            EXPECT_NEAR(std::sin(dHeading), bBackwards ? -1.0 : 1.0, 1e-3);
            EXPECT_NEAR(std::cos(dHeading), 0.0, 1e-3);
        }
        for (int i = 0; i < 20; ++i)
        {
            e.Step();
            pReopened->TransferStep(0.1f, 0, nullptr);
        }
        EXPECT_FLOAT_EQ(pReopened->GetPositionX(), e.pWorker->GetPositionX());
        EXPECT_FLOAT_EQ(pReopened->GetRotationZ(), e.pWorker->GetRotationZ());
    }
}

// DELIVER_SELECTION offers the selected load where the worker carries it: while the receiver
// refuses, the load stays in the held carrier and the worker waits (result 5);
// once the receiver takes it, it leaves the carrier and the work texts describe it.
TEST(WorkerDelivery, ASelectedLoadStaysInItsCarrierUntilTheReceiverTakesIt)
{
    SHandling e;
    W& w = *e.pWorker;
    CSinkDevice* pB = e.Sink("B", 2.0f);
    auto* pPallet = e.Add(new CGLPalletOfBara(0, 0, 0, "PALLET", 50, &e.doc, nullptr));
    pPallet->SetBarCode("P");
    auto* pC1 = e.Add(new CLoggedBox("C1", 81, 4, {"a"}, {}));
    auto* pC2 = e.Add(new CLoggedBox("C2", 82, 5, {"b"}, {}));
    SHandling::Put(pPallet, pC1);
    SHandling::Put(pPallet, pC2);
    w.GiveLoad(pPallet, 1);
    pB->m_bRefuse = true;
    e.Queue({"DELIVER_SELECTION, B, C2, SPOT"});
    ASSERT_TRUE(e.RunUntil([&] { return w.GetState() == W::ILM_STATE_ARRIVED; }));
    for (int i = 0; i < 5; ++i)
        ASSERT_NO_THROW(e.Step()) << "a refusal is no process error";
    EXPECT_EQ(w.GetState(), W::ILM_STATE_ARRIVED) << "the worker waits";
    EXPECT_EQ(pPallet->GetWorkList(), (CElementList{pC1, pC2})) << "still in the carrier";
    EXPECT_EQ(pC2->GetParentDevice(), pPallet);
    EXPECT_TRUE(w.GetWorkList().empty());
    EXPECT_EQ(w.GetHeldLoad(), pPallet);
    pB->m_bRefuse = false;
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(pB->m_Received, Texts{"C2"});
    EXPECT_EQ(pPallet->GetWorkList(), CElementList{pC1});
    EXPECT_EQ(pC2->GetParentDevice(), pB);
    EXPECT_EQ(w.GetHeldLoad(), pPallet);
    EXPECT_EQ(w.GetHandledCount(), 5);
    // The take-out's six fields: pieces, units, inner packs, the two key maps, the named keys.
    EXPECT_EQ(w.GetStatusText(W::TEXT_WORK_COUNTS), "5,2,1,b;,,,");

    // The held carrier itself (DELIVER_SELECTION2 at level 1) stays in the hand while refused,
    // and goes to the receiver whole, which keeps it as its own.
    SHandling f;
    W& v = *f.pWorker;
    CSinkDevice* pSink = f.Sink("B", 2.0f);
    auto* pCarrier = f.Add(new CGLPalletOfBara(0, 0, 0, "PALLET", 50, &f.doc, nullptr));
    pCarrier->SetBarCode("P");
    v.GiveLoad(pCarrier, 1);
    pSink->m_bRefuse = true;
    f.Queue({"DELIVER_SELECTION2, B, 1, P, SPOT"});
    ASSERT_TRUE(f.RunUntil([&] { return v.GetState() == W::ILM_STATE_ARRIVED; }));
    for (int i = 0; i < 3; ++i)
        ASSERT_NO_THROW(f.Step());
    EXPECT_EQ(v.GetHeldLoad(), pCarrier);
    EXPECT_EQ(pCarrier->GetParentDevice(), &v);
    pSink->m_bRefuse = false;
    ASSERT_TRUE(f.RunToIdle());
    EXPECT_EQ(pSink->m_Received, Texts{"P"});
    EXPECT_EQ(v.GetHeldLoad(), nullptr);
    EXPECT_EQ(pCarrier->GetParentDevice(), pSink);
}

// A selection delivery whose arrival finds no level kept (level 0) searches level 2, as its
// take-out does: the selected load is the one delivered, none is lost and the command ends.
TEST(WorkerDelivery, ASelectionAtLevelZeroDeliversTheLoadItFinds)
{
    SHandling e;
    W& w = *e.pWorker;
    CSinkDevice* pB = e.Sink("B", 2.0f);
    auto* pPallet = e.Add(new CGLPalletOfBara(0, 0, 0, "PALLET", 50, &e.doc, nullptr));
    pPallet->SetBarCode("P");
    CGLBox* pC1 = e.Box("C1", "C1");
    CGLBox* pC2 = e.Box("C2", "C2");
    SHandling::Put(pPallet, pC1);
    SHandling::Put(pPallet, pC2);
    w.GiveLoad(pPallet, 1);
    w.SetFromChildLevel(0);
    w.SetStatusText(53, "C2");
    w.SetStatusText(52, "");
    e.Arrive("DELIVER_SELECTION", pB);
    ASSERT_NO_THROW(e.RunToIdle());
    EXPECT_TRUE(e.Idle());
    EXPECT_EQ(pB->m_Received, Texts{"C2"});
    EXPECT_EQ(pPallet->GetWorkList(), CElementList{pC1});
    EXPECT_EQ(w.GetHeldLoad(), pPallet);
}

// A load that stands on a temporary placement station answers a worker's walk to it through
// the station (its reference, exit and approach points ask the holder):
// for a pickup the worker stands beside the load at the station's output end, for a delivery at
// its input end, and faces the load's reach point; not at the station's own position.
TEST(WorkerStation, AWorkerWalksToALoadOnTheStationAtThatLoadsPoints)
{
    struct SCase
    {
        const char* pszLine;
        int nInputDirection, nOutputDirection;
        bool bOutput; // a pickup stands at the output end
    };
    for (const SCase& c : {
             SCase{"PICKUP_BY_BARCODE, PAL, B2", 0, 0, true},
             SCase{"PICKUP_BY_BARCODE, PAL, B2", 0, 1, true},
             SCase{"DELIVER, PAL", 0, 0, false},
             SCase{"DELIVER, PAL", 1, 0, false},
         })
    {
        SHandling e;
        W& w = *e.pWorker;
        w.SetPosition(-6.0f, 0.0f, 0.0f);
        auto* pStation = e.Add(new CGLKarioki(3.0f, 0.0f, 0.0f, "ST", 71, &e.doc));
        pStation->SetInputDirection(c.nInputDirection);
        pStation->SetOutputDirection(c.nOutputDirection);
        pStation->m_fInputGap = pStation->m_fOutputGap = 0.5f;
        ASSERT_EQ(pStation->AddBox(e.Box("BOX_B1", "B1")), 1);
        auto* pPallet = e.Add(new CGLPalletOfBara(0, 0, 0, "PAL", 60, &e.doc, nullptr));
        pPallet->SetBarCode("PB");
        ASSERT_EQ(pStation->AddBox(pPallet), 1);
        CGLBox* pOnPallet = e.Box("BOX_B2", "B2");
        SHandling::Put(pPallet, pOnPallet);
        CGLBox* pCarried = nullptr;
        if (!c.bOutput)
            w.AddBox(pCarried = e.Box("BOX_C", "C"));
        float afStand[3] = {}, afReach[3] = {};
        ASSERT_TRUE(pStation->GetLoadReachPoint(pPallet, &afReach[0], &afReach[1], &afReach[2]));
        if (c.bOutput)
            pStation->GetLoadOutputStandPoint(pPallet, &afStand[0], &afStand[1], &afStand[2]);
        else
            pStation->GetLoadInputStandPoint(pPallet, &afStand[0], &afStand[1], &afStand[2]);
        const float fSide =
            (c.bOutput ? c.nOutputDirection : c.nInputDirection) != 0 ? -1.0f : 1.0f;
        ASSERT_NEAR(afStand[0] - afReach[0], fSide * (pPallet->GetLength() + 0.5f), 1e-4)
            << "beside the load, at the station's end, not at its own position";
        e.Queue({c.pszLine});
        ASSERT_TRUE(e.RunUntil([&] { return w.GetState() == W::ILM_STATE_ARRIVED || e.Idle(); }))
            << c.pszLine;
        EXPECT_NEAR(w.GetFacePoint()[0], afReach[0], 1e-4) << c.pszLine;
        EXPECT_NEAR(w.GetFacePoint()[2], afReach[2], 1e-4) << c.pszLine;
        // On the line from the reach point through the stand point, at or beyond the stand
        // point (the stand-off of its form).
        const double dx = afStand[0] - afReach[0], dy = afStand[2] - afReach[2];
        const double px = w.GetPositionX() - afReach[0], py = w.GetPositionY() - afReach[2];
        EXPECT_NEAR(dx * py - dy * px, 0.0, 1e-3) << c.pszLine;
        EXPECT_GE(dx * px + dy * py, dx * dx + dy * dy - 1e-3) << c.pszLine;
        ASSERT_TRUE(e.RunToIdle()) << c.pszLine;
        if (c.bOutput)
            EXPECT_EQ(pOnPallet->GetParentDevice(), &w) << c.pszLine;
        else
            EXPECT_EQ(pCarried->GetParentDevice(), pPallet) << c.pszLine;
    }
}

// A worker emptying a pallet of loose goods onto a conveyor with room for one piece at a time
// waits with the rest on the pallet; a copy saved while it waits goes on the same way once
// reopened: the same pieces in the same order, P_4 before the save, then P_3, P_2 and the item.
TEST(WorkerDelivery, AllContentsSavedWhileWaitingForRoomGoOnOnceReopened)
{
    SHandling e;
    W& w = *e.pWorker;
    CGLConveyer* pBelt = e.Conveyor("B", 2.0f);
    pBelt->SetLength(0.5f); // one 0.3 m piece at a time
    auto* pPallet = e.Add(new CGLPalletOfBara(0, 0, 0, "PALLET", 50, &e.doc, nullptr));
    pPallet->SetBarCode("P");
    CGLBoxOfCarton* pCarton = e.Carton("CARTON", "", 3);
    SHandling::Put(pPallet, pCarton);
    SHandling::Put(pPallet, e.Box("ITEM", "IT"));
    w.GiveLoad(pPallet, 1);
    e.Arrive("DELIVER_CONTENTS_ALL_OF_CHILD", pBelt);
    e.Step();
    e.Step();
    ASSERT_EQ(w.GetState(), W::ILM_STATE_ARRIVED) << "no room for the second piece";
    EXPECT_EQ(pCarton->GetQuantity(), 2);
    CQoremuDoc again;
    W* pAgain = SaveAndReopen(e, again);
    ASSERT_NE(pAgain, nullptr);
    auto* pBeltAgain = dynamic_cast<CGLConveyer*>(again.FindElementByName("B"));
    ASSERT_NE(pBeltAgain, nullptr);
    // Each round the belt's piece is taken off, which makes room for the next one.
    const auto run = [](W& worker, CGLConveyer& belt)
    {
        Texts taken;
        for (int i = 0; i < 10; ++i)
        {
            CGLElement* pOff = nullptr;
            if (belt.FindWorkByBarCode(&pOff, std::string()) != 0 && pOff != nullptr)
            {
                pOff->SetParentLink(nullptr);
                taken.push_back(pOff->GetBarCode());
            }
            if (worker.GetState() != W::ILM_STATE_ARRIVED)
                break;
            worker.TransferStep(0.1f, 0, nullptr);
        }
        return taken;
    };
    const Texts expected = {"P_4", "P_3", "P_2", "IT"};
    EXPECT_EQ(run(w, *pBelt), expected);
    EXPECT_EQ(run(*pAgain, *pBeltAgain), expected);
    EXPECT_NE(pAgain->GetState(), W::ILM_STATE_ARRIVED);
}

// Loose goods delivered in units keep the unit count and the running number of the next unit
// in a model saved between two units: the reopened copy names and sizes the rest of the units
// as the unsaved one does.
TEST(WorkerDelivery, LooseGoodsSavedBetweenUnitsGoOnWithTheNextUnitOnceReopened)
{
    SHandling e;
    W& w = *e.pWorker;
    CGLConveyer* pBelt = e.Conveyor("B", 2.0f);
    pBelt->SetLength(0.5f); // one 0.3 m unit at a time
    w.AddBox(e.Carton("CARTON", "C", 10));
    e.Queue({"DELIVER_BARA, B, 4"});
    ASSERT_TRUE(e.RunUntil([&] { return !pBelt->GetWorkList().empty(); }));
    for (int i = 0; i < 3; ++i)
        e.Step();
    ASSERT_EQ(w.GetState(), W::ILM_STATE_ARRIVED) << "no room for the second unit";
    CQoremuDoc again;
    W* pAgain = SaveAndReopen(e, again);
    ASSERT_NE(pAgain, nullptr);
    auto* pBeltAgain = dynamic_cast<CGLConveyer*>(again.FindElementByName("B"));
    ASSERT_NE(pBeltAgain, nullptr);
    // Each round the belt's unit is taken off, which makes room for the next one.
    const auto run = [](W& worker, CGLConveyer& belt)
    {
        std::vector<std::pair<std::string, int>> taken;
        for (int i = 0; i < 20; ++i)
        {
            CGLElement* pOff = nullptr;
            if (belt.FindWorkByBarCode(&pOff, std::string()) != 0 && pOff != nullptr)
            {
                pOff->SetParentLink(nullptr);
                auto* pUnit = dynamic_cast<CGLBoxOfCarton*>(pOff);
                taken.emplace_back(pOff->GetBarCode(),
                                   pUnit != nullptr ? pUnit->GetQuantity() : -1);
            }
            if (worker.GetState() != W::ILM_STATE_ARRIVED)
                break;
            worker.TransferStep(0.1f, 0, nullptr);
        }
        return taken;
    };
    const std::vector<std::pair<std::string, int>> expected = {
        {"C_D1", 4}, {"C_D2", 4}, {"C_D3", 2}};
    EXPECT_EQ(run(w, *pBelt), expected);
    EXPECT_EQ(run(*pAgain, *pBeltAgain), expected);
    EXPECT_NE(pAgain->GetState(), W::ILM_STATE_ARRIVED);
    EXPECT_TRUE(pAgain->GetWorkList().empty());
}

// A folding container whose own areas are all done (its second branch code holds no '1') has
// no station left to visit, whatever its branch code still shows: UNLOAD_SP_WITH_TIME_LOG takes
// it to Device, as IS_BUNKI_END calls it done. With areas left, or none kept, its branch code
// names the next station.
TEST(WorkerDelivery, AContainerWithItsAreasDoneGoesToTheDeviceNotToAStation)
{
    struct SCase
    {
        const char* pszSecond;
        const char* pszTarget;
    } cases[] = {{"000", "DEV"}, {"", "CONVEYER03"}, {"010", "CONVEYER03"}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszSecond);
        SHandling e;
        W& w = *e.pWorker;
        e.Sink("DEV", 2.0f);
        e.Sink("CONVEYER03", 4.0f);
        auto* pContainer = dynamic_cast<CGLOricon*>(e.doc.CreateOricon());
        ASSERT_NE(pContainer, nullptr);
        pContainer->SetBranchCode("0110");
        pContainer->SetSecondBranchCode(c.pszSecond);
        w.GiveLoad(pContainer, 1);
        w.SetJobArea("2");
        e.Queue({"UNLOAD_SP_WITH_TIME_LOG, DEV, , 0, 5, M"});
        e.Step();
        EXPECT_EQ(pContainer->GetBranchCode(), "0010");
        ASSERT_NE(w.GetTargetDevice(), nullptr);
        EXPECT_EQ(w.GetTargetDevice()->GetName(), c.pszTarget);
        EXPECT_EQ(w.GetState(), W::ILM_STATE_WALK);
    }
}

// DELIVER_CONTENTS_BY_BARCODE asks the chosen container itself whether it has a station left:
// with its own areas all done it goes to Device2, whatever its branch code still shows; with
// areas left, or none kept, to Device.
TEST(WorkerDelivery, AContentsDeliveryTakesAContainerWithItsAreasDoneToTheSecondDevice)
{
    struct SCase
    {
        const char* pszSecond;
        const char* pszTarget;
    } cases[] = {{"000", "D2"}, {"", "D1"}, {"010", "D1"}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszSecond);
        SHandling e;
        W& w = *e.pWorker;
        e.Sink("D1", 2.0f);
        e.Sink("D2", 4.0f);
        auto* pContainer = dynamic_cast<CGLOricon*>(e.doc.CreateOricon());
        ASSERT_NE(pContainer, nullptr);
        pContainer->SetBarCode("C1");
        pContainer->SetBranchCode("0100");
        pContainer->SetSecondBranchCode(c.pszSecond);
        w.AddBox(pContainer);
        e.Queue({"DELIVER_CONTENTS_BY_BARCODE, D1, D2, 0, C1"});
        e.Step();
        ASSERT_NE(w.GetTargetDevice(), nullptr);
        EXPECT_EQ(w.GetTargetDevice()->GetName(), c.pszTarget);
        ASSERT_TRUE(e.RunToIdle());
        EXPECT_TRUE(w.GetWorkList().empty());
    }
}
