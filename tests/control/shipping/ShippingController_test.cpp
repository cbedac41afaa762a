#include "control/GLIOSection2.h"
#include "control/GLOrderScheduler.h"
#include "control/shipping/GLShippingController.h"
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "devices/cranes/GLCrane.h"
#include "devices/cranes/GLReserver.h"
#include "devices/cranes/GLZephMultiCrane.h"
#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Pallet.h"
#include "devices/storage/GLKarioki.h"
#include "devices/storage/GLStock.h"
#include "devices/vehicles/GLLinearTrack.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "kernel/Message.h"
#include "kernel/RoundRobinList.h"
#include "platform/Archive.h"
#include "platform/DateTime.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "tests/support/NameLists.h"
#include "tests/support/TestDocServices.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace
{
// A crane's exit that takes whatever it is handed.
class CExit : public CGLIOSection2
{
public:
    explicit CExit(const std::string& strName)
    {
        m_strName = strName;
        m_nDirection = 1;
        m_nMode = 1;
    }
};

// An element that keeps the commands it is sent.
class CPartner : public CGLElement
{
public:
    CPartner() { m_strName = "HOST"; }
    ~CPartner() override
    {
        for (CMessage* p : m_Received)
            delete p;
    }
    void ExecuteCommand(CMessage* p) override { m_Received.push_back(p); }
    std::vector<CMessage*> m_Received;
};

// A scheduler that counts the controllers that finish.
class CCountingScheduler : public CGLOrderScheduler
{
public:
    void AdvanceSchedule(CGLElement*) override { ++m_nTold; }
    int m_nTold = 0;
};

// Two cranes (plain ones unless another class is given) of 2 x 10 x 5 cells (JobArea "AREA",
// first bank 1 and 3) with an exit each, linked to a shipping controller in that order.
template <class TDoc, class TCrane = CGLCrane> class ShippingFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_controller.m_strName = "SHIP";
        m_controller.SetDocument(&m_doc);
        int n = 0;
        for (CGLCrane* pCrane : {&m_crane1, &m_crane2})
        {
            pCrane->m_strName = n == 0 ? "SC1" : "SC2";
            pCrane->SetJobArea("AREA");
            pCrane->SetFirstBank(1 + 2 * n);
            // A crane of a real document would remove the fixture's pallets and exits.
            if constexpr (std::is_same_v<TDoc, CTestDocServices>)
                pCrane->SetDocument(&m_doc);
            pCrane->AttachIOSection(n == 0 ? &m_exit1 : &m_exit2);
            m_controller.AddTarget(pCrane);
            pCrane->AddSource(&m_controller);
            ++n;
        }
        // The stand-in document lists them for look-ups by name; a real one would own them.
        if constexpr (std::is_same_v<TDoc, CTestDocServices>)
            for (CGLElement* p :
                 std::vector<CGLElement*>{&m_controller, &m_crane1, &m_crane2, &m_exit1, &m_exit2})
                m_doc.AddElement(p);
    }
    CGLElement* Stored(TCrane& crane, int nBank, int nBay, int nLevel,
                       const std::string& strBarCode = "")
    {
        m_pallets.push_back(std::make_unique<CGLPallet>());
        CGLElement* p = m_pallets.back().get();
        p->m_strName = "P" + std::to_string(m_pallets.size());
        p->m_strBarCode = strBarCode;
        EXPECT_TRUE(crane.AddRackPallet(p, nBank, nBay, nLevel));
        return p;
    }
    static std::vector<int> Cell(const CMessage* p, const char* pszSuffix = "")
    {
        const std::string s = pszSuffix;
        return {p->GetIntParam("m_nCraneBankDestination" + s),
                p->GetIntParam("m_nCraneBayDestination" + s),
                p->GetIntParam("m_nCraneLevelDestination" + s)};
    }
    void Steps(int n, float fDt = 1.0f)
    {
        for (int i = 0; i < n; ++i)
            m_controller.TransferStep(fDt, 0, nullptr);
    }
    // A carton of 3 pieces of product X for destination D on the route, of the bar code, put on
    // the station's list; the test keeps it.
    static void StationCarton(CGLKarioki& station,
                              std::vector<std::unique_ptr<CGLBoxOfCarton>>& boxes,
                              const char* pszCode, const char* pszRoute)
    {
        boxes.push_back(std::make_unique<CGLBoxOfCarton>());
        CGLBoxOfCarton& box = *boxes.back();
        box.SetProductCode("X");
        box.SetQuantity(3);
        box.m_strDestination = "D";
        box.SetRoute(pszRoute);
        box.m_strBarCode = pszCode;
        station.m_WorkList.push_back(&box);
    }
    // Takes the test's cartons off the station and the station out of the controller.
    void ReleaseStation(CGLKarioki& station, std::vector<std::unique_ptr<CGLBoxOfCarton>>& boxes)
    {
        for (auto& p : boxes)
            p->SetParentLink(nullptr);
        station.m_WorkList.clear();
        m_controller.OnElementDeleted(&station);
    }

    TDoc m_doc;
    std::vector<std::unique_ptr<CGLPallet>> m_pallets;
    CExit m_exit1{"OUT1"}, m_exit2{"OUT2"};
    TCrane m_crane1, m_crane2;
    CGLShippingController m_controller;
};

using TimedShipping = ShippingFixture<CTestDocServices>;
using OrderShipping = ShippingFixture<CQoremuDoc>;
using DoubleCarriageShipping = ShippingFixture<CQoremuDoc, CGLZephMultiCrane>;

std::string TempFile(const std::string& strText)
{
    const std::string strPath = qpath::CreateTempFolder("shipping") + "/Generation.dat";
    std::ofstream(strPath) << strText;
    return strPath;
}
} // namespace

TEST_F(TimedShipping, RetrievesInTurnFromCranesWithPalletsUpToTheOrderLimit)
{
    for (int i = 1; i <= 6; ++i)
        Stored(m_crane2, 1, i, 1);
    m_controller.SetInterval(2.0f);
    m_controller.SetMaxOrderCount(3);
    // Crane 1 holds nothing: it is passed over and the next step asks crane 2.
    Steps(40);
    const auto& queue = m_crane2.GetJobQueue();
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(m_crane1.GetJobQueue().size(), 0u);
    for (const CMessage* p : queue)
    {
        EXPECT_EQ(p->GetIntParam("m_nMessageType"), 3);
        EXPECT_EQ(p->GetIntParam("m_nNyuSyukoMode"), 3);
        EXPECT_EQ(Cell(p)[2], 1);
    }
    m_controller.ResetForRun();
    Steps(40);
    EXPECT_EQ(queue.size(), 6u);

    // Twin carriage: a second pallet rides in the same message as a type-6 order.
    CGLShippingController twin;
    twin.SetDocument(&m_doc);
    twin.AddTarget(&m_crane1);
    twin.SetCarriageMode(2);
    twin.SetInterval(0.5f);
    Stored(m_crane1, 2, 3, 4);
    Stored(m_crane1, 2, 5, 2);
    twin.TransferStep(1.0f, 0, nullptr);
    ASSERT_EQ(m_crane1.GetJobQueue().size(), 1u);
    const CMessage* p = m_crane1.GetJobQueue().front();
    EXPECT_EQ(p->GetIntParam("m_nNyuSyukoMode"), 7);
    EXPECT_EQ(p->GetIntParam("m_nMessageType2"), 6);
    EXPECT_NE(Cell(p), Cell(p, "2"));
    twin.RemoveTarget(&m_crane1);
}

// The cranes take the timed retrievals in turn; a controller saved after the first crane's order
// and read back goes on with the second crane.
TEST_F(TimedShipping, ACopySavedBetweenTurnsGoesOnWithTheNextCrane)
{
    for (int i = 1; i <= 6; ++i)
    {
        Stored(m_crane1, 1, i, 1);
        Stored(m_crane2, 3, i, 1);
    }
    m_controller.SetInterval(2.0f);
    const auto& q1 = m_crane1.GetJobQueue();
    const auto& q2 = m_crane2.GetJobQueue();
    for (int i = 0; i < 40 && q1.size() + q2.size() < 1; ++i)
        Steps(1);
    ASSERT_EQ(q1.size(), 1u);
    ASSERT_EQ(q2.size(), 0u);
    CArchive out;
    out.m_pElementDocument = &m_doc;
    out.WriteObject(&m_controller);
    CArchive in(out.GetBuffer());
    in.m_pElementDocument = &m_doc;
    std::unique_ptr<CGLShippingController> pCopy(
        static_cast<CGLShippingController*>(in.ReadObject(RUNTIME_CLASS(CGLShippingController))));
    ASSERT_NE(pCopy, nullptr);
    // The copy's cranes are the copies written with it; the test owns what nothing claimed.
    std::vector<std::unique_ptr<CObject>> loaded;
    for (CObject* o : in.GetLoadedObjects())
        if (o != pCopy.get() && !in.IsClaimed(o))
            loaded.emplace_back(o);
    ASSERT_EQ(pCopy->GetTargetList().size(), 2u);
    auto* pCrane1 = dynamic_cast<CGLCrane*>(pCopy->GetTargetList().front());
    auto* pCrane2 = dynamic_cast<CGLCrane*>(pCopy->GetTargetList().back());
    ASSERT_TRUE(pCrane1 != nullptr && pCrane2 != nullptr);
    EXPECT_EQ(pCrane1->GetName(), "SC1");
    // Only the copy runs on: it sends to the second crane, then to the first again.
    std::vector<std::string> sent;
    for (int i = 0; i < 9; ++i)
    {
        const std::size_t n1 = pCrane1->GetJobQueue().size(), n2 = pCrane2->GetJobQueue().size();
        pCopy->TransferStep(1.0f, 0, nullptr);
        if (pCrane1->GetJobQueue().size() != n1)
            sent.push_back("SC1");
        if (pCrane2->GetJobQueue().size() != n2)
            sent.push_back("SC2");
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"SC2", "SC1", "SC2"}));
    pCopy.reset(); // before the cranes it links to
}

// While an order scheduler holds the controller, its steps ship orders and make no timed
// retrieval; once the scheduler lets it go, the timed retrieval goes on.
TEST_F(TimedShipping, AnOrderSchedulerLinkedOrUnlinkedChoosesTheStep)
{
    for (int i = 1; i <= 4; ++i)
        Stored(m_crane1, 1, i, 1);
    m_controller.SetInterval(0.5f);
    Steps(1);
    ASSERT_EQ(m_crane1.GetJobQueue().size(), 1u);
    CCountingScheduler scheduler;
    AddNamedConnectionPair("ControlConnect1", &scheduler, &m_controller);
    Steps(4);
    EXPECT_EQ(m_crane1.GetJobQueue().size(), 1u);
    RemoveNamedConnectionPair("ControlConnect1", &scheduler, &m_controller);
    Steps(2);
    EXPECT_EQ(m_crane1.GetJobQueue().size(), 2u);
}

TEST_F(TimedShipping, RandomIntervalsAreWholePercentStepsDrawnAtTheFirstStep)
{
    struct
    {
        float fMin, fMax;
    } const aCases[] = {{0.0f, 180.0f}, {50.0f, 50.0f}, {10.0f, 20.0f}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.fMax);
        CGLShippingController controller;
        controller.SetIntervalMode(1);
        controller.SetIntervalMin(c.fMin);
        controller.SetIntervalMax(c.fMax);
        EXPECT_FLOAT_EQ(controller.GetCurrentInterval(), -1.0f);
        controller.TransferStep(0.0f, 0, nullptr);
        const float fSteps =
            (controller.GetCurrentInterval() - c.fMin) / ((c.fMax - c.fMin) * 0.01f + 1e-9f);
        EXPECT_GE(controller.GetCurrentInterval(), c.fMin);
        EXPECT_LE(controller.GetCurrentInterval(), c.fMin + (c.fMax - c.fMin) * 0.99f + 1e-3f);
        EXPECT_NEAR(fSteps, std::round(fSteps), 1e-2f);
    }
}

// A reset keeps the time summed since the last order and the interval in force: the next order
// comes when the interval has passed, counted across the reset.
TEST_F(TimedShipping, AResetKeepsTheTimeSinceTheLastOrderAndTheIntervalInForce)
{
    for (int i = 1; i <= 4; ++i)
    {
        Stored(m_crane1, 1, i, 1);
        Stored(m_crane2, 1, i, 1);
    }
    const auto orders = [&]
    { return m_crane1.GetJobQueue().size() + m_crane2.GetJobQueue().size(); };
    m_controller.SetIntervalMode(1);
    m_controller.SetIntervalMin(4.0f);
    m_controller.SetIntervalMax(4.0f);
    Steps(5); // past the interval of 4 s at 5 s
    ASSERT_EQ(orders(), 1u);
    Steps(3);
    m_controller.ResetForRun();
    EXPECT_FLOAT_EQ(m_controller.GetCurrentInterval(), 4.0f);
    Steps(1); // 4 s since the order: not past the interval yet
    EXPECT_EQ(orders(), 1u);
    Steps(1);
    EXPECT_EQ(orders(), 2u);
}

TEST_F(TimedShipping, GenerationLinesGoAtTheirTimesOrOnePerInterval)
{
    const std::string strPath = TempFile("SC1,1,2,3,B1,00:00:05,OUT1,D1\n"
                                         "SC1,1,4,1,B2,00:00:05,OUT1,D2\n"
                                         "SC1,2,1,1,B3,00:00:20,OUT1,D3\n");
    m_controller.SetGenerationMode(1);
    m_controller.SetGenerationFileName(strPath);
    m_controller.SetInterval(1000.0f); // the time column ignores the interval
    const auto& queue = m_crane1.GetJobQueue();
    std::vector<std::size_t> counts;
    for (int t = 0; t < 22; ++t)
    {
        m_doc.m_SimulationTime = CDateTime(t / 86400.0);
        m_controller.TransferStep(1.0f, 0, nullptr);
        counts.push_back(queue.size());
    }
    EXPECT_EQ(counts[4], 0u);
    EXPECT_EQ(counts[5], 1u);
    EXPECT_EQ(counts[6], 2u); // the second line of the same time on the next step
    EXPECT_EQ(counts[19], 2u);
    EXPECT_EQ(counts[20], 3u);
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue.front()->GetIntParam("m_nMessageType"), 6);
    EXPECT_EQ(queue.front()->GetStringParam("m_strBarcode"), "B1");
    EXPECT_EQ(queue.front()->GetStringParam("m_strDestination"), "D1");
    EXPECT_EQ(Cell(queue.front()), (std::vector<int>{1, 2, 3}));

    // Without the time column: one line per interval.
    CGLShippingController paced;
    paced.SetDocument(&m_doc);
    paced.SetGenerationMode(1);
    paced.SetGenerationFileName(TempFile("SC1,1,2,3,B1,OUT1,D1\nSC1,1,2,4,B2,OUT1,D2\n"
                                         "SC1,1,2,5,B3,OUT1,D3\n"));
    paced.SetColumnSwitches(0, 1, 1, 1, 1);
    paced.SetInterval(10.0f);
    for (int i = 0; i < 25; ++i)
        paced.TransferStep(1.0f, 0, nullptr);
    EXPECT_EQ(queue.size(), 5u);
}

// Saved between two generation lines, the reopened controller goes on with the lines it read
// (the file is gone by then), the line in hand and the time already counted towards the
// interval: its orders go out in the same steps as the unsaved controller's.
TEST_F(TimedShipping, AGenerationRunSavedBetweenLinesGoesOnFromItsRecord)
{
    CGLShippingController paced;
    paced.m_strName = "PACED";
    paced.SetDocument(&m_doc);
    paced.SetGenerationMode(1);
    const std::string strFile = TempFile("SC1,1,2,3,B1,OUT1,D1\nSC1,1,2,4,B2,OUT1,D2\n"
                                         "SC1,1,2,5,B3,OUT1,D3\n");
    paced.SetGenerationFileName(strFile);
    paced.SetColumnSwitches(0, 1, 1, 1, 1);
    paced.SetInterval(10.0f);
    for (int i = 0; i < 15; ++i) // the first line at 11 s, 4 s counted towards the second
        paced.TransferStep(1.0f, 0, nullptr);
    const auto& queue = m_crane1.GetJobQueue();
    ASSERT_EQ(queue.size(), 1u);
    CArchive out;
    out.m_pElementDocument = &m_doc;
    out.WriteObject(&paced);
    std::filesystem::remove(strFile);
    CArchive in(out.GetBuffer());
    in.m_pElementDocument = &m_doc;
    std::unique_ptr<CGLShippingController> pCopy(
        static_cast<CGLShippingController*>(in.ReadObject(RUNTIME_CLASS(CGLShippingController))));
    ASSERT_NE(pCopy, nullptr);
    std::vector<std::size_t> counts;
    for (int i = 0; i < 18; ++i) // 16 s to 33 s
    {
        paced.TransferStep(1.0f, 0, nullptr);
        pCopy->TransferStep(1.0f, 0, nullptr);
        counts.push_back(queue.size());
    }
    EXPECT_EQ(counts[5], 1u);
    EXPECT_EQ(counts[6], 3u); // both send the second line at 22 s
    EXPECT_EQ(counts[16], 3u);
    EXPECT_EQ(counts[17], 5u); // and the third at 33 s
    EXPECT_EQ(queue.back()->GetStringParam("m_strBarcode"), "B3");
    EXPECT_EQ(queue[queue.size() - 2]->GetStringParam("m_strBarcode"), "B3");
    EXPECT_EQ(m_doc.m_nStops, 0);
}

TEST_F(TimedShipping, BadGenerationInputIsReportedAndLosesNoLine)
{
    CScopedMessageRecorder messages;
    // A malformed file: box 836, the run stops with result 1.
    m_controller.SetGenerationMode(1);
    m_controller.SetColumnSwitches(0, 1, 1, 1, 1);
    m_controller.SetGenerationFileName(TempFile("SC1,1\n"));
    m_controller.TransferStep(1.0f, 0, nullptr);
    EXPECT_TRUE(messages.Contains("Generation.dat"));
    EXPECT_EQ(m_doc.m_nStops, 1);
    EXPECT_FALSE(m_controller.AreLinesLoaded());
    // A missing file: traced (kind 5) with the plain not-specified text; the run stops again.
    m_controller.SetGenerationFileName(qpath::CreateTempFolder("shipping") + "/Missing.dat");
    m_doc.m_Trace.clear();
    m_controller.TransferStep(1.0f, 0, nullptr);
    ASSERT_EQ(m_doc.m_Trace.size(), 1u);
    EXPECT_EQ(m_doc.m_Trace[0].m_strText, " is not specified.");
    EXPECT_EQ(m_doc.m_Trace[0].m_nKind, 5);
    EXPECT_EQ(m_doc.m_nStops, 2);
    EXPECT_FALSE(m_controller.AreLinesLoaded());
    // A name that is there but cannot be opened as a file (a folder) is no file either: the
    // same plain text, kind 5, not a read error of the file.
    m_controller.SetGenerationFileName(qpath::CreateTempFolder("shipping"));
    m_doc.m_Trace.clear();
    m_controller.TransferStep(1.0f, 0, nullptr);
    ASSERT_EQ(m_doc.m_Trace.size(), 1u);
    EXPECT_EQ(m_doc.m_Trace[0].m_strText, " is not specified.");
    EXPECT_EQ(m_doc.m_Trace[0].m_nKind, 5);
    EXPECT_EQ(m_doc.m_Trace[0].m_pElement, &m_controller);
    EXPECT_EQ(m_doc.m_nStops, 3);
    EXPECT_FALSE(m_controller.AreLinesLoaded());
    // One that opens and then fails while read is a read error of that file (kind 7). A power
    // attribute of a device without runtime power management does that at its first read.
    const std::string strFailing = "/sys/devices/software/power/autosuspend_delay_ms";
    if (std::filesystem::exists(strFailing))
    {
        m_controller.SetGenerationFileName(strFailing);
        m_doc.m_Trace.clear();
        m_controller.TransferStep(1.0f, 0, nullptr);
        ASSERT_EQ(m_doc.m_Trace.size(), 1u);
        EXPECT_EQ(m_doc.m_Trace[0].m_strText, strFailing + " file read error occurred.");
        EXPECT_EQ(m_doc.m_Trace[0].m_nKind, 7);
        EXPECT_EQ(m_doc.m_nStops, 4);
        EXPECT_FALSE(m_controller.AreLinesLoaded());
    }

    // An unknown crane: traced (kind 12), the line dropped. A full crane queue: the line waits.
    CGLShippingController gen;
    gen.SetDocument(&m_doc);
    gen.SetGenerationMode(1);
    gen.SetColumnSwitches(0, 1, 1, 1, 1);
    gen.SetInterval(0.5f);
    gen.SetGenerationFileName(TempFile("NOCRANE,1,1,1,B,OUT1,D\nSC1,1,1,1,B,OUT1,D\n"));
    m_doc.m_Trace.clear();
    gen.TransferStep(1.0f, 0, nullptr);
    ASSERT_FALSE(m_doc.m_Trace.empty());
    EXPECT_EQ(m_doc.m_Trace.back().m_nKind, 12);
    for (int i = 0; i < 101; ++i)
        m_crane1.ReceiveTransportInstruction(new CMessage);
    gen.TransferStep(1.0f, 0, nullptr);
    EXPECT_EQ(m_crane1.GetJobQueue().size(), 101u);
    EXPECT_EQ(gen.IsLineReady(), 1);
    EXPECT_EQ(gen.GetLineIndex(), 2);
}

// A generation line whose crane is unknown or whose time is no time of day is traced and dropped:
// the next line goes out on the next step. One naming an element that is no crane, or an output
// that is no in/out section, stays in hand and is tried again, holding back the lines after it.
TEST_F(TimedShipping, AGenerationLineThatCannotGoIsTracedAndDroppedOrKept)
{
    struct SBadLineCase
    {
        const char* pszLine;
        int nKind;           // of the trace; 0: none
        const char* pszText; // after the file name, which "%s" stands for
        bool bDropped;
    } const aCases[] = {
        {"NOCRANE,1,1,1,X,00:00:00,OUT1,DX", 12,
         " Device not found.  file %s Device Name NOCRANE Line no 1", true},
        {"SC1,1,1,1,X,25:00:00,OUT1,DX", 6, " Time Format Error. File %s Data 25:00:00", true},
        {"OUT1,1,1,1,X,00:00:00,OUT1,DX", 0, "", false},
        {"SC1,1,1,1,X,00:00:00,SC2,DX", 0, "", false},
    };
    const auto& queue = m_crane1.GetJobQueue();
    for (const SBadLineCase& c : aCases)
    {
        SCOPED_TRACE(c.pszLine);
        const std::string strPath =
            TempFile(std::string(c.pszLine) + "\nSC1,1,2,3,B1,00:00:00,OUT1,D1\n");
        CGLShippingController gen;
        gen.SetDocument(&m_doc);
        gen.SetGenerationMode(1);
        gen.SetGenerationFileName(strPath);
        m_doc.m_Trace.clear();
        const std::size_t nBefore = queue.size();
        EXPECT_EQ(gen.TransferStep(1.0f, 0, nullptr), 0);
        EXPECT_EQ(queue.size(), nBefore);
        if (c.nKind != 0)
        {
            ASSERT_EQ(m_doc.m_Trace.size(), 1u);
            std::string strText = c.pszText;
            strText.replace(strText.find("%s"), 2, strPath);
            EXPECT_EQ(m_doc.m_Trace[0].m_strText, strText);
            EXPECT_EQ(m_doc.m_Trace[0].m_nKind, c.nKind);
            EXPECT_EQ(m_doc.m_Trace[0].m_pElement, &gen);
        }
        else
        {
            EXPECT_TRUE(m_doc.m_Trace.empty());
        }
        EXPECT_EQ(gen.IsLineReady(), c.bDropped ? 0 : 1);
        gen.TransferStep(1.0f, 0, nullptr);
        gen.TransferStep(1.0f, 0, nullptr);
        if (c.bDropped)
        {
            ASSERT_EQ(queue.size(), nBefore + 1);
            EXPECT_EQ(queue.back()->GetStringParam("m_strBarcode"), "B1");
            EXPECT_EQ(Cell(queue.back()), (std::vector<int>{1, 2, 3}));
        }
        else
        {
            EXPECT_EQ(queue.size(), nBefore);
            EXPECT_EQ(gen.IsLineReady(), 1);
            EXPECT_EQ(gen.GetLineIndex(), 1);
        }
    }
}

// A loaded line that lacks a field the column switches now ask for (the lines were read before
// the time column was switched on) is traced as a format error and shown as a device error; the
// next step goes on with the next line.
TEST_F(TimedShipping, ALoadedLineThatLacksAFieldIsReportedAndSkipped)
{
    CScopedMessageRecorder messages;
    const std::string strPath = TempFile("SC1,1,2,3,B1,OUT1,D1\nSC1,1,2,4,B2,OUT1,D2\n"
                                         "SC1,1,2,5,B3,00:00:00,OUT1,D3\n");
    CGLShippingController gen;
    gen.SetDocument(&m_doc);
    gen.SetGenerationMode(1);
    gen.SetColumnSwitches(0, 1, 1, 1, 1);
    gen.SetInterval(0.5f);
    gen.SetGenerationFileName(strPath);
    const auto& queue = m_crane1.GetJobQueue();
    gen.TransferStep(1.0f, 0, nullptr);
    ASSERT_EQ(queue.size(), 1u);
    gen.SetColumnSwitches(1, 1, 1, 1, 1);
    m_doc.m_Trace.clear();
    EXPECT_EQ(gen.TransferStep(1.0f, 0, nullptr), 0);
    EXPECT_EQ(queue.size(), 1u);
    ASSERT_EQ(m_doc.m_Trace.size(), 1u);
    EXPECT_EQ(m_doc.m_Trace[0].m_strText,
              " Data Format Error. File [" + strPath + "] Data [SC1,1,2,4,B2,OUT1,D2]");
    EXPECT_EQ(m_doc.m_Trace[0].m_nKind, 6);
    EXPECT_TRUE(messages.Contains("文件格式不一样。"));
    EXPECT_EQ(gen.IsLineReady(), 0);
    gen.TransferStep(1.0f, 0, nullptr);
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue.back()->GetStringParam("m_strBarcode"), "B3");
}

TEST_F(TimedShipping, ShipDateCommandsMakeTheNextGenerationFile)
{
    CPartner host;
    m_controller.AddNeighbour("HOST", &host);
    auto command = [&](const std::string& strWord, const std::string& strSender,
                       const std::string& strDate = "")
    {
        auto* p = new CMessage;
        p->SetCommand(strWord);
        p->SetSenderName(strSender);
        p->SetOriginName(strSender);
        if (!strDate.empty())
            p->SetStringParam("ShipDate", strDate);
        m_controller.ExecuteCommand(p);
    };
    command("StartShipDate", "HOST");
    command("SendShipDate", "HOST", "SC1,1,1,1,B,00:00:01,OUT1,D");
    command("SendShipDate", "STRANGER", "SC9,9,9,9,X,00:00:01,OUT1,D"); // no partner: traced
    command("EndShipDate", "HOST");
    const std::string strFile = m_controller.GetGenerationFileName();
    ASSERT_FALSE(strFile.empty());
    std::ifstream file(strFile);
    std::string strLine, strAll;
    while (std::getline(file, strLine))
        strAll += strLine + "|";
    EXPECT_EQ(strAll, "SC1,1,1,1,B,00:00:01,OUT1,D|");
    EXPECT_EQ(std::filesystem::status(strFile).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // In generation mode the collected line becomes the crane's order at its time.
    m_controller.SetGenerationMode(1);
    m_doc.m_SimulationTime = CDateTime(1.0 / 86400.0);
    m_controller.TransferStep(1.0f, 0, nullptr);
    ASSERT_EQ(m_crane1.GetJobQueue().size(), 1u);
    EXPECT_EQ(m_crane1.GetJobQueue().front()->GetStringParam("m_strBarcode"), "B");
    std::filesystem::remove(strFile);

    // An unknown word comes back to its origin with the word as a plain text, the controller as
    // its sender and the former sender beside it.
    command("%s%n", "HOST");
    ASSERT_EQ(host.m_Received.size(), 1u);
    EXPECT_EQ(host.m_Received[0]->GetCommand(), "Error(%s%n)");
    EXPECT_EQ(host.m_Received[0]->GetStringParam("ErrorInfo"), "Unknown Command");
    EXPECT_EQ(host.m_Received[0]->GetSenderName(), "SHIP");
    auto* pRelayed = new CMessage;
    pRelayed->SetCommand("Ship");
    pRelayed->SetSenderName("RELAY");
    pRelayed->SetOriginName("HOST");
    m_controller.ExecuteCommand(pRelayed);
    ASSERT_EQ(host.m_Received.size(), 2u);
    EXPECT_EQ(host.m_Received[1]->GetCommand(), "Error(Ship)");
    EXPECT_EQ(host.m_Received[1]->GetSenderName(), "SHIP");
    EXPECT_EQ(host.m_Received[1]->GetText3(), "RELAY");
    m_controller.RemoveNeighbour("HOST");
}

// Where no temporary file can be made, the trace names the controller with the plain text.
TEST_F(TimedShipping, AShipDateFileThatCannotBeMadeIsTracedAsNotSpecified)
{
    CPartner host;
    m_controller.AddNeighbour("HOST", &host);
    const char* pszOld = std::getenv("TMPDIR");
    const std::string strOld = pszOld != nullptr ? pszOld : "";
    ::setenv("TMPDIR", "/proc", 1); // a folder no one can make files in
    auto* p = new CMessage;
    p->SetCommand("StartShipDate");
    p->SetSenderName("HOST");
    p->SetOriginName("HOST");
    m_doc.m_Trace.clear();
    m_controller.ExecuteCommand(p);
    if (pszOld != nullptr)
        ::setenv("TMPDIR", strOld.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    ASSERT_EQ(m_doc.m_Trace.size(), 1u);
    EXPECT_EQ(m_doc.m_Trace[0].m_strText, " is not specified.");
    EXPECT_EQ(m_doc.m_Trace[0].m_nKind, 5);
    EXPECT_EQ(m_doc.m_Trace[0].m_pElement, &m_controller);
    // With no file open the later commands write nothing and keep the generation file.
    const std::string strBefore = m_controller.GetGenerationFileName();
    for (const char* psz : {"SendShipDate", "EndShipDate"})
    {
        auto* pNext = new CMessage;
        pNext->SetCommand(psz);
        pNext->SetSenderName("HOST");
        pNext->SetOriginName("HOST");
        pNext->SetStringParam("ShipDate", "SC1,1,1,1,B,00:00:01,OUT1,D");
        m_controller.ExecuteCommand(pNext);
    }
    EXPECT_EQ(m_controller.GetGenerationFileName(), strBefore);
    m_controller.RemoveNeighbour("HOST");
}

TEST_F(TimedShipping, TheEndTimeCountsOnlyWhenTheWindowIsEvaluated)
{
    for (int i = 1; i <= 4; ++i)
        Stored(m_crane1, 1, i, 1);
    m_controller.SetInterval(0.5f);
    m_controller.SetEndTimeSwitch(1);
    m_doc.m_SimulationTime = CDateTime(100.0 / 86400.0);
    // End time 0 and no start switch: the window is not evaluated.
    Steps(1);
    EXPECT_EQ(m_crane1.GetJobQueue().size(), 1u);
    m_controller.SetGenerationEndTime(50.0f);
    Steps(2);
    EXPECT_EQ(m_crane1.GetJobQueue().size(), 1u);
    m_controller.SetGenerationEndTime(200.0f);
    Steps(2);
    EXPECT_EQ(m_crane1.GetJobQueue().size(), 2u);
}

// The window counts whole seconds of the run: 9.6 s is still before a start time of 10 s.
TEST_F(TimedShipping, TheStartTimeOpensAtItsWholeSecond)
{
    for (int i = 1; i <= 2; ++i)
        Stored(m_crane1, 1, i, 1);
    m_controller.SetInterval(0.5f);
    m_controller.SetStartTimeSwitch(1);
    m_controller.SetGenerationStartTime(10.0f);
    m_doc.m_SimulationTime = CDateTime(9.6 / 86400.0);
    Steps(2);
    EXPECT_TRUE(m_crane1.GetJobQueue().empty());
    m_doc.m_SimulationTime = CDateTime(10.0 / 86400.0);
    Steps(1);
    EXPECT_EQ(m_crane1.GetJobQueue().size(), 1u);
}

TEST(CGLShippingController, RecordRoundTripAndOlderVersions)
{
    CGLShippingController controller;
    controller.SetCarriageMode(2);
    controller.SetRecheckInterval(12.0f);
    controller.SetMaxOrderCount(4);
    controller.SetGenerationFileName("/tmp/gen.dat");
    auto* pMessage = new CMessage;
    pMessage->SetIntParam("m_nNyuSyukoMode", 3);
    controller.QueueMessage("SC1", pMessage);
    CArchive out;
    controller.Serialize(out);
    CGLShippingController copy;
    CArchive in(out.GetBuffer());
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(copy.GetCarriageMode(), 2);
    EXPECT_FLOAT_EQ(copy.GetRecheckInterval(), 12.0f);
    EXPECT_EQ(copy.GetMaxOrderCount(), 4);
    ASSERT_NE(copy.FindQueue("SC1"), nullptr);
    EXPECT_EQ(copy.FindQueue("SC1")->size(), 1u);
    CArchive again;
    copy.Serialize(again);
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());

    // Version 2: the fields up to the line position; the rest keep their defaults.
    CArchive old;
    CGLElement base;
    base.Serialize(old);
    old << std::int32_t{2} << 3.0f << 20.0f << 1.0f << std::int32_t{0} << 0.0f << std::int32_t{0}
        << 0.0f << std::int32_t{0} << std::int32_t{1} << std::string("Old.dat");
    for (int i = 0; i < 11; ++i)
        old << std::int32_t{i == 8 ? 7 : 0};
    old << std::string("SC1") << std::string("B") << std::string("OUT") << 4.0f << std::string("D")
        << std::int32_t{5} << std::int32_t{1};
    CGLShippingController older;
    CArchive read(old.GetBuffer());
    older.Serialize(read);
    EXPECT_EQ(read.GetBytesLeft(), 0u);
    EXPECT_FLOAT_EQ(older.GetInterval(), 20.0f);
    EXPECT_EQ(older.GetGenerationFileName(), "Old.dat");
    EXPECT_EQ(older.GetLineIndex(), 5);
    EXPECT_EQ(older.GetCarriageMode(), 1);
    EXPECT_FLOAT_EQ(older.GetRecheckInterval(), 30.0f);

    CArchive newer;
    base.Serialize(newer);
    newer << std::int32_t{11};
    CGLShippingController refused;
    CArchive r(newer.GetBuffer());
    EXPECT_THROW(refused.Serialize(r), CArchiveException);
}

// A record of each earlier version, written field by field as that version held it, reads to its
// last byte: the fields it holds take their values, the later ones keep their defaults. Its
// generation file name is read against the program folder from version 8 on, as written before.
TEST(CGLShippingController, EachRecordVersionReadsTheFieldsItHolds)
{
    for (int nVersion = 3; nVersion <= 10; ++nVersion)
    {
        SCOPED_TRACE(nVersion);
        CArchive old;
        CGLElement base;
        base.Serialize(old);
        old << std::int32_t{nVersion} << 3.0f << 20.0f << 1.0f << std::int32_t{0} << 0.0f
            << std::int32_t{0} << 0.0f << std::int32_t{0} << std::int32_t{1}
            << std::string("Old.dat");
        for (int i = 0; i < 11; ++i)
            old << std::int32_t{i == 8 ? 7 : 1};
        old << std::string("SC1") << std::string("B") << std::string("OUT") << 4.0f
            << std::string("D") << std::int32_t{5} << std::int32_t{1};
        old << std::int32_t{2}; // carriage mode
        if (nVersion > 3)
            old << std::int32_t{4} << std::int32_t{1} << 50.0f << 5.0f << 12.0f << std::int32_t{2};
        if (nVersion > 4)
            old << 45.0f; // recheck interval
        if (nVersion > 5)
            old << std::int32_t{1}; // polling
        if (nVersion > 6)
        {
            CRoundRobinList robin;
            robin.SetIndex(1);
            robin.Serialize(old);
        }
        if (nVersion > 8)
            old.WriteCount(0); // no pending messages
        if (nVersion > 9)
        {
            old << std::int32_t{1};
            old.WriteStringList({"SC1,1,1,1,B,00:00:01,OUT,D"});
        }
        CGLShippingController read;
        CArchive in(old.GetBuffer());
        read.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_FLOAT_EQ(read.GetInterval(), 20.0f);
        EXPECT_EQ(read.GetLineIndex(), 5);
        EXPECT_EQ(read.GetCarriageMode(), 2);
        EXPECT_EQ(read.GetGenerationFileName(),
                  nVersion >= 8 ? qpath::GetProgramFolder() + "/Old.dat" : "Old.dat");
        EXPECT_EQ(read.GetMaxOrderCount(), nVersion > 3 ? 4 : 0);
        EXPECT_EQ(read.GetIntervalMode(), nVersion > 3 ? 1 : 0);
        EXPECT_FLOAT_EQ(read.GetIntervalMax(), nVersion > 3 ? 50.0f : 180.0f);
        EXPECT_FLOAT_EQ(read.GetIntervalMin(), nVersion > 3 ? 5.0f : 0.0f);
        EXPECT_FLOAT_EQ(read.GetCurrentInterval(), nVersion > 3 ? 12.0f : -1.0f);
        EXPECT_EQ(read.GetOrdersSent(), nVersion > 3 ? 2 : 0);
        EXPECT_FLOAT_EQ(read.GetRecheckInterval(), nVersion > 4 ? 45.0f : 30.0f);
        EXPECT_EQ(read.AreLinesLoaded(), nVersion > 9 ? 1 : 0);
        EXPECT_EQ(read.GetLines().size(), nVersion > 9 ? 1u : 0u);
    }
}

// The pending messages are stored as a string-to-object map: count, then each key with its
// message list as an object of the list class. Records of earlier builds, which held each list as
// a bare count and its messages, still read.
TEST(CGLShippingController, PendingMessagesAreStoredAsAMapOfMessageLists)
{
    CGLShippingController empty;
    CArchive withoutPending;
    empty.Serialize(withoutPending);
    const std::vector<std::uint8_t>& plain = withoutPending.GetBuffer();
    // After the map: the lines-loaded flag and the empty line list.
    constexpr std::size_t TAIL = 4 + 2;
    ASSERT_GT(plain.size(), TAIL + 2);
    const std::vector<std::uint8_t> head(plain.begin(), plain.end() - TAIL - 2);
    const std::vector<std::uint8_t> tail(plain.end() - TAIL, plain.end());

    CGLShippingController controller;
    auto* pFirst = new CMessage;
    pFirst->SetCommand("SHIP");
    pFirst->SetIntParam("m_nNyuSyukoMode", 3);
    auto* pSecond = new CMessage;
    pSecond->SetCommand("CHECK_ZAIKO");
    controller.QueueMessage("SC1", pFirst);
    controller.QueueMessage("SC1", pSecond);
    CArchive out;
    controller.Serialize(out);

    CMessage first, second;
    first.SetCommand("SHIP");
    first.SetIntParam("m_nNyuSyukoMode", 3);
    second.SetCommand("CHECK_ZAIKO");
    CObList list;
    list.AddTail(&first);
    list.AddTail(&second);
    CMapStringToOb map;
    map.SetAt("SC1", &list);
    CArchive expected;
    map.Serialize(expected);
    std::vector<std::uint8_t> standard = head;
    standard.insert(standard.end(), expected.GetBuffer().begin(), expected.GetBuffer().end());
    standard.insert(standard.end(), tail.begin(), tail.end());
    EXPECT_EQ(out.GetBuffer(), standard);

    CArchive bare;
    bare.WriteCount(1);
    bare << std::string("SC1");
    bare.WriteCount(2);
    bare.WriteObject(&first);
    bare.WriteObject(&second);
    std::vector<std::uint8_t> earlier = head;
    earlier.insert(earlier.end(), bare.GetBuffer().begin(), bare.GetBuffer().end());
    earlier.insert(earlier.end(), tail.begin(), tail.end());
    for (const auto* pBytes : {&standard, &earlier})
    {
        CGLShippingController copy;
        CArchive in(*pBytes);
        copy.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        const std::vector<CMessage*>* pQueue = copy.FindQueue("SC1");
        ASSERT_NE(pQueue, nullptr);
        ASSERT_EQ(pQueue->size(), 2u);
        EXPECT_EQ(pQueue->front()->GetIntParam("m_nNyuSyukoMode"), 3);
        EXPECT_EQ(pQueue->back()->GetCommand(), "CHECK_ZAIKO");
    }
}

namespace
{
// Order file "F" for the controller "SHIP" and another device: kind 01 by location, kind 11 to
// the output, kind 02 by stock check, and a section for "OTHER".
std::string WriteOrders(const std::string& strSections)
{
    const std::string strPath = qpath::CreateTempFolder("shiporders") + "/order.xml";
    std::ofstream(strPath) << "<VemtoMind-DataFile><GeneralInfo Version=\"1\"/>"
                              "<OrderFileInfo ID=\"F\" Purpose=\"Shipment\"/>"
                           << strSections << "</VemtoMind-DataFile>";
    return strPath;
}

std::string Section(const std::string& strDevice, const std::string& strKind,
                    const std::string& strOrders)
{
    return "<Device-OutOrderSection><OrderInfo OrderMasterDevice=\"M\" OrderSubDevice=\"" +
           strDevice + "\" OrderKubun=\"" + strKind + "\"/><OrderList ID=\"L" + strKind +
           "\" Group=\"G\">" + strOrders + "</OrderList></Device-OutOrderSection>";
}
} // namespace

TEST_F(OrderShipping, OrderFilesQueueOrdersRequestsAndStockChecks)
{
    CScopedMessageRecorder messages;
    Stored(m_crane1, 1, 2, 3, "BC1");
    Stored(m_crane2, 3, 4, 1, "BC2");
    auto pDB = std::make_unique<COrderFileDB>();
    ASSERT_TRUE(pDB->ReadOrderFile(WriteOrders(
        Section("OTHER", "01", "<Order Location=\"AREA-01-02-03\"/>") +
        Section("SHIP", "01",
                "<Order Location=\"AREA-01-02-03\" Priority=\"4\" Option=\"Picking\"/>"
                "<Order Location=\"AREA-01-09-01\"/>") +
        Section("SHIP", "02",
                "<Order ProductID=\"X\" Quantity=\"5\" Route=\"R\" Destination=\"D\"/>"
                "<Order ProductID=\"Y\" Quantity=\"1\" Route=\"R\" Destination=\"D\"/>"))));
    m_doc.GetRecord().m_pOrderFileDB = std::move(pDB);
    m_controller.SetPolling(0);
    m_controller.SetRecheckInterval(10.0f);

    EXPECT_EQ(m_controller.GetBatchNo("NO_SUCH_FILE"), 0);
    EXPECT_EQ(m_controller.GetQueueCount(), 0u);
    EXPECT_EQ(m_controller.GetBatchNo("F"), 1);
    // The present load is reserved and queued for crane 1; the missing one waits as a request,
    // the two stock orders of one route and destination as one check.
    const auto* pCrane = m_controller.FindQueue("SC1");
    ASSERT_NE(pCrane, nullptr);
    ASSERT_EQ(pCrane->size(), 1u);
    const CMessage* pOrder = pCrane->front();
    EXPECT_EQ(pOrder->GetIntParam("m_nMessageType"), 6);
    EXPECT_EQ(pOrder->GetIntParam("m_nPriority"), 4);
    EXPECT_EQ(pOrder->GetIntParam("m_nPurpose"), 2);
    EXPECT_EQ(pOrder->GetStringParam("BatchID"), "F");
    EXPECT_EQ(pOrder->GetStringParam("m_strGroup"), "G");
    EXPECT_EQ(pOrder->GetBoolParam("bBatchLast"), 1);
    EXPECT_EQ(Cell(pOrder), (std::vector<int>{1, 2, 3}));
    const auto* pRequests = m_controller.FindQueue("SHIP");
    ASSERT_NE(pRequests, nullptr);
    ASSERT_EQ(pRequests->size(), 2u);
    EXPECT_EQ((*pRequests)[0]->GetCommand(), "SHIP_REQUEST");
    EXPECT_EQ((*pRequests)[1]->GetCommand(), "CHECK_ZAIKO");

    // The crane in state 7 takes nothing; the order waits in its queue.
    m_crane1.SetCraneMode(7);
    Steps(1);
    EXPECT_EQ(m_controller.FindQueue("SC1")->size(), 1u);
    m_crane1.SetCraneMode(0);
    Steps(1);
    EXPECT_EQ(m_controller.FindQueue("SC1"), nullptr);
    EXPECT_EQ(m_crane1.GetJobQueue().size(), 1u);
    // The missing load arrives: the request ships it after its recheck interval.
    Stored(m_crane1, 1, 9, 1, "LATE");
    Steps(5);
    EXPECT_EQ(m_crane1.GetJobQueue().size(), 1u);
    Steps(10);
    EXPECT_EQ(m_crane1.GetJobQueue().size(), 2u);
    EXPECT_EQ(m_controller.GetWorking(), 1); // the stock check still waits
    EXPECT_EQ(m_controller.FindQueue("SHIP")->size(), 1u);
}

TEST_F(OrderShipping, StockCountsTheLinearTrackSystemsUnreservedLoadsBesideTheCranes)
{
    CGLLinearTrackSystem track;
    track.m_strName = "LTS";
    track.SetJobArea("AREA2");
    track.SetFirstBank(5);
    std::vector<std::unique_ptr<CGLBoxOfCarton>> boxes;
    for (const auto& [nBank, pszRoute] : {std::pair{1, "R"}, std::pair{2, "R"}, std::pair{2, "Q"}})
    {
        boxes.push_back(std::make_unique<CGLBoxOfCarton>());
        CGLBoxOfCarton& box = *boxes.back();
        box.SetProductCode("X");
        box.SetQuantity(4);
        box.m_strDestination = "D";
        box.SetRoute(pszRoute);
        box.SetBank(nBank);
        box.SetBay(2);
        box.SetLevel(3);
        (nBank == 1 ? track.m_WorkList : track.m_WorkList2).push_back(&box);
    }
    m_controller.AddTarget(&track);
    std::vector<std::string> locations;
    EXPECT_EQ(m_controller.CountStock("X", "D", "R", locations), 8);
    EXPECT_EQ(locations, (std::vector<std::string>{"AREA2-05-02-03", "AREA2-06-02-03"}));
    boxes[0]->SetFlagWord(0, boxes[0]->GetFlagWord(0) | 1u); // reserved: not counted
    locations.clear();
    EXPECT_EQ(m_controller.CountStock("X", "D", "R", locations), 4);
    EXPECT_EQ(locations, std::vector<std::string>{"AREA2-06-02-03"});
    track.m_WorkList.clear();
    track.m_WorkList2.clear();
    m_controller.OnElementDeleted(&track);
}

// Orders queued for a linear track system go to it in queue order on each step on which their
// level's track is idle; the others wait in their order, orders queued later behind them. With
// ship-in-order only the first order may go, and only while its level's track is idle.
TEST_F(OrderShipping, OrdersForALinearTrackSystemGoWhenTheirLevelsTrackIsIdle)
{
    struct
    {
        int bShipInOrder;
        const char* pszQueued; // order names, each followed by its level
        int bBusy1, bBusy2;    // the tracks of levels 1 and 2
        const char* pszHanded; // the orders the system gets in the step, in arrival order
    } const aSteps[] = {
        {0, "A1 B2 C1 D2", 1, 0, "B D"},
        {0, "E2 F1", 1, 0, "E"},
        {0, "", 0, 1, "A C F"},
        {1, "G2 H1 I1", 0, 1, ""}, // the first waits, and the others behind it
        {1, "", 0, 0, "G"},
        {1, "", 1, 0, ""},
        {1, "", 0, 0, "H"},
        {0, "J2", 0, 0, "I J"},
    };
    CGLLinearTrackSystem track;
    track.m_strName = "LTS";
    CGLLinearTrack level1, level2;
    track.AttachTrack(&level1, 1);
    track.AttachTrack(&level2, 2);
    m_controller.AddTarget(&track);
    m_controller.SetPolling(0); // orders go out in every step
    std::string strHanded;
    std::size_t nHeld = 0;
    int nStep = 0;
    for (const auto& c : aSteps)
    {
        SCOPED_TRACE(nStep++);
        track.SetShipInOrder(c.bShipInOrder);
        std::istringstream queued(c.pszQueued);
        for (std::string strOrder; queued >> strOrder;)
        {
            auto* p = new CMessage;
            p->SetIntParam("m_nMessageType", 6);
            p->SetStringParam("Order", strOrder.substr(0, 1));
            p->SetIntParam("Level", std::stoi(strOrder.substr(1)));
            m_controller.QueueMessage("LTS", p);
        }
        level1.SetTrackState(c.bBusy1);
        level2.SetTrackState(c.bBusy2);
        Steps(1);
        const std::vector<CMessage*>& held = track.GetShipWorkList();
        std::string strNew;
        for (; nHeld < held.size(); ++nHeld)
            strNew += (strNew.empty() ? "" : " ") + held[nHeld]->GetStringParam("Order");
        strHanded += (strHanded.empty() || strNew.empty() ? "" : " ") + strNew;
        EXPECT_EQ(strNew, c.pszHanded);
    }
    EXPECT_EQ(strHanded, "B D E A C F G H I J");
    m_controller.OnElementDeleted(&track);
}

// A temporary-placement station counts each load on its own under "station,bar code"; a stock
// check over it reserves the load it counted.
TEST_F(OrderShipping, StationLoadsAreCountedByBarCodeAndAStockCheckReservesThem)
{
    CScopedMessageRecorder messages;
    CGLKarioki station;
    station.m_strName = "KST";
    std::vector<std::unique_ptr<CGLBoxOfCarton>> boxes;
    for (const auto& [pszCode, pszRoute] :
         {std::pair{"B1", "R"}, std::pair{"B2", "Q"}, std::pair{"B-3", "R"}, std::pair{"B4", "R"}})
        StationCarton(station, boxes, pszCode, pszRoute);
    boxes[3]->SetFlagWord(0, 1u); // reserved already
    m_controller.AddTarget(&station);
    std::vector<std::string> locations;
    EXPECT_EQ(m_controller.CountStock("X", "D", "R", locations), 3);
    EXPECT_EQ(locations, std::vector<std::string>{"KST,B1-00-00-00"});

    auto pDB = std::make_unique<COrderFileDB>();
    ASSERT_TRUE(pDB->ReadOrderFile(WriteOrders(Section(
        "SHIP", "02", "<Order ProductID=\"X\" Quantity=\"3\" Route=\"R\" Destination=\"D\"/>"))));
    m_doc.GetRecord().m_pOrderFileDB = std::move(pDB);
    m_controller.SetPolling(0);
    EXPECT_EQ(m_controller.GetBatchNo("F"), 1);
    Steps(1);
    EXPECT_EQ(boxes[0]->GetFlagWord(0) & 1u, 1u);
    EXPECT_EQ(boxes[2]->GetFlagWord(0) & 1u, 0u) << "a bar code with a minus sign is not counted";
    const auto* pRequests = m_controller.FindQueue("SHIP");
    EXPECT_TRUE(pRequests == nullptr || pRequests->empty());
    // The station is told to check the load out by its bar code; a stock check names no ship
    // level.
    ASSERT_EQ(station.m_listTransportInstructions.size(), 1u);
    const CMessage* pCheckout = station.m_listTransportInstructions.front();
    EXPECT_EQ(pCheckout->GetCommand(), "CHECKOUT_PALLET");
    EXPECT_EQ(pCheckout->GetStringParam("Barcode"), "B1");
    EXPECT_EQ(pCheckout->FindParam("m_nShipLevel"), nullptr);
    EXPECT_EQ(pCheckout->FindParam("m_nMessageType"), nullptr);
    EXPECT_EQ(pCheckout->GetIntParam("m_nNyuSyukoMode"), 3);
    ReleaseStation(station, boxes);
}

// A stock check to the output over a device that has no output (here a station): the box says
// so, nothing is ordered, and the loads it had reserved are free for the next check.
TEST_F(OrderShipping, AStockCheckThatCannotOrderItsLocationsFreesTheirLoads)
{
    CScopedMessageRecorder messages;
    CGLKarioki station;
    station.m_strName = "KST";
    std::vector<std::unique_ptr<CGLBoxOfCarton>> boxes;
    for (const char* pszCode : {"B1", "B2"})
        StationCarton(station, boxes, pszCode, "R");
    m_controller.AddTarget(&station);
    auto pDB = std::make_unique<COrderFileDB>();
    ASSERT_TRUE(pDB->ReadOrderFile(WriteOrders(Section(
        "SHIP", "12", "<Order ProductID=\"X\" Quantity=\"5\" Route=\"R\" Destination=\"D\"/>"))));
    m_doc.GetRecord().m_pOrderFileDB = std::move(pDB);
    m_controller.SetPolling(0);
    EXPECT_EQ(m_controller.GetBatchNo("F"), 1);
    Steps(1);
    EXPECT_TRUE(messages.Contains("出库口未定义"));
    EXPECT_EQ(m_controller.FindQueue("KST"), nullptr);
    EXPECT_EQ(m_controller.FindQueue("SHIP"), nullptr) << "the check is dropped";
    for (auto& p : boxes)
        EXPECT_EQ(p->GetFlagWord(0) & 1u, 0u) << p->m_strBarCode << " is free again";
    std::vector<std::string> locations;
    EXPECT_EQ(m_controller.CountStock("X", "D", "R", locations), 6);
    ReleaseStation(station, boxes);
}

// A stock check to the output (kind 12) over a linear track system: the load the system
// reserved is the one announced on the route and, as the last one, gets the line-complete mark.
TEST_F(OrderShipping, AStockCheckToTheOutputMarksTheLinearTrackSystemsLastLoad)
{
    CScopedMessageRecorder messages;
    CGLLinearTrackSystem track;
    track.m_strName = "LTS";
    track.SetJobArea("AREA2");
    track.SetFirstBank(5);
    track.OnParametersChanged();
    // Its default output: the first output of the reserver behind its shipping point.
    track.Point(1).nMode = CGLLinearTrackSystem::POINT_SHIPPING;
    CGLElement point, lift;
    CGLReserver reserver;
    CGLIOSection2 port;
    port.m_strName = "PORT_A";
    port.SetDirection(1);
    ASSERT_TRUE(reserver.AttachSection(&port));
    lift.SetParentLink(&reserver);
    point.m_pNextDevice = &lift;
    track.AttachPointSection(1, 1, &point);
    CGLBoxOfCarton box;
    box.SetProductCode("X");
    box.SetQuantity(4);
    box.m_strDestination = "D";
    box.SetRoute("R");
    ASSERT_TRUE(track.StoreAtCell(&box, 6, 2, 3));
    m_controller.AddTarget(&track);

    auto pDB = std::make_unique<COrderFileDB>();
    ASSERT_TRUE(pDB->ReadOrderFile(WriteOrders(Section(
        "SHIP", "12", "<Order ProductID=\"X\" Quantity=\"3\" Route=\"R\" Destination=\"D\"/>"))));
    m_doc.GetRecord().m_pOrderFileDB = std::move(pDB);
    m_controller.SetPolling(0);
    EXPECT_EQ(m_controller.GetBatchNo("F"), 1);
    Steps(1);
    EXPECT_EQ(box.GetFlagWord(0) & 1u, 1u) << "reserved";
    EXPECT_EQ(box.IsLoadMark2(), 1) << "the last reserved load is marked line-complete";
    // No ControlConnect1 target to search the route to: the announcement shows "ERROR".
    EXPECT_TRUE(messages.Contains("ERROR"));
    const auto* pQueue = m_controller.FindQueue("LTS");
    ASSERT_NE(pQueue, nullptr);
    ASSERT_EQ(pQueue->size(), 1u);
    EXPECT_EQ(pQueue->front()->GetCommand(), "SHIP_PALLET");
    EXPECT_EQ(pQueue->front()->GetIntParam("Bank"), 2);
    EXPECT_EQ(pQueue->front()->GetStringParam("m_strIOSecitionName"), "PORT_A");

    m_controller.ResetForRun();
    track.ClearRacks(1);
    box.SetParentLink(nullptr);
    track.AttachPointSection(1, 1, nullptr);
    point.SetParentLink(nullptr);
    lift.SetParentLink(nullptr);
    m_controller.OnElementDeleted(&track);
}

TEST_F(OrderShipping, ToTheOutputAMissingLoadStopsTheFile)
{
    CScopedMessageRecorder messages;
    CCountingScheduler scheduler;
    AddNamedConnectionPair("ControlConnect1", &scheduler, &m_controller);
    Stored(m_crane1, 1, 2, 3, "BC1");
    auto pDB = std::make_unique<COrderFileDB>();
    ASSERT_TRUE(pDB->ReadOrderFile(WriteOrders(Section(
        "SHIP", "11", "<Order Location=\"AREA-01-02-03\"/><Order Location=\"AREA-02-09-09\"/>"))));
    m_doc.GetRecord().m_pOrderFileDB = std::move(pDB);
    EXPECT_EQ(m_controller.GetBatchNo("F"), 0);
    const auto* pQueue = m_controller.FindQueue("SC1");
    ASSERT_NE(pQueue, nullptr);
    ASSERT_EQ(pQueue->size(), 1u);
    EXPECT_EQ(pQueue->front()->GetStringParam("m_strIOSecitionName"), "OUT1");
    EXPECT_EQ(pQueue->front()->GetBoolParam("bBatchLast"), 0);
    EXPECT_EQ(m_controller.FindQueue("SHIP"), nullptr);
    // The order queued before the failing one still goes out, and once it has the schedulers
    // hear that the controller is done, once.
    Steps(3);
    EXPECT_EQ(m_crane1.GetJobQueue().size(), 1u);
    EXPECT_EQ(m_controller.FindQueue("SC1"), nullptr);
    EXPECT_EQ(scheduler.m_nTold, 1);
    RemoveNamedConnectionPair("ControlConnect1", &scheduler, &m_controller);
}

// An order to the output announces its load to the merge on the route from the crane's output
// to the controller's ControlConnect1 target; a merge off that route hears nothing.
TEST_F(OrderShipping, AnOrderToTheOutputIsAnnouncedToTheMergeOnItsRoute)
{
    CScopedMessageRecorder messages;
    CGLElement* pLoad = Stored(m_crane1, 1, 2, 3, "BC1");
    CGLConveyer lead, end, aside;
    CGLMergeConveyer onRoute, offRoute;
    const auto chain = [](CGLElement& a, CGLElement& b)
    {
        a.m_pNextDevice = &b;
        b.m_pPreviousDevice = &a;
    };
    chain(m_exit1, lead);
    chain(lead, onRoute);
    chain(onRoute, end);
    chain(aside, offRoute);
    AddNamedConnectionPair("ControlConnect1", &m_controller, &end);
    auto pDB = std::make_unique<COrderFileDB>();
    ASSERT_TRUE(pDB->ReadOrderFile(
        WriteOrders(Section("SHIP", "11", "<Order Location=\"AREA-01-02-03\"/>"))));
    m_doc.GetRecord().m_pOrderFileDB = std::move(pDB);

    EXPECT_EQ(m_controller.GetBatchNo("F"), 1);
    EXPECT_EQ(onRoute.GetWaitingQueue(), CElementList{pLoad});
    EXPECT_TRUE(offRoute.GetWaitingQueue().empty());
    EXPECT_FALSE(messages.Contains("ERROR"));
    const auto* pQueue = m_controller.FindQueue("SC1");
    ASSERT_NE(pQueue, nullptr);
    ASSERT_EQ(pQueue->size(), 1u);
    EXPECT_EQ(pQueue->front()->GetStringParam("m_strIOSecitionName"), "OUT1");
    RemoveNamedConnectionPair("ControlConnect1", &m_controller, &end);
    m_exit1.m_pNextDevice = nullptr;
}

// Two stocks share a JobArea: the order for a cell of bank 2 goes to the stock whose racks hold
// that bank, not to the first stock of the area. Its rack reserves the cell's load for the order,
// so a second order for the same cell finds it taken and is not sent.
TEST_F(OrderShipping, AnOrderGoesToTheStockThatHoldsItsBank)
{
    CScopedMessageRecorder messages;
    CGLStock* apStocks[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        std::string strName;
        const int nId = m_doc.NewElementName("STOCK_", strName);
        apStocks[i] = new CGLStock(0.0f, 0.0f, 0.0f, strName, nId, &m_doc);
        apStocks[i]->SetAreaName("STK");
        m_doc.AddElement(apStocks[i], true);
        for (int nRack = 0; nRack <= i; ++nRack)
            ASSERT_NE(AddRackToStock(apStocks[i]), nullptr);
        m_controller.AddTarget(apStocks[i]);
    }
    auto* pBox = new CGLBox;
    pBox->SetLocation(2, 1, 1);
    m_doc.AddElement(pBox, true);
    ASSERT_EQ(apStocks[1]->AddBox(pBox), 1);
    auto pDB = std::make_unique<COrderFileDB>();
    ASSERT_TRUE(pDB->ReadOrderFile(WriteOrders(Section(
        "SHIP", "01", "<Order Location=\"STK-02-01-01\"/><Order Location=\"STK-02-01-01\"/>"))));
    m_doc.GetRecord().m_pOrderFileDB = std::move(pDB);

    EXPECT_EQ(m_controller.GetBatchNo("F"), 1);
    EXPECT_EQ(m_controller.FindQueue(apStocks[0]->m_strName), nullptr);
    const auto* pQueue = m_controller.FindQueue(apStocks[1]->m_strName);
    ASSERT_NE(pQueue, nullptr);
    EXPECT_EQ(pBox->GetFlagWord(0) & 1u, 1u) << "reserved by its rack";
    ASSERT_EQ(pQueue->size(), 1u) << "the second order finds the load reserved";
    EXPECT_EQ(pQueue->front()->GetCommand(), "SHIP_PALLET");
    EXPECT_EQ(pQueue->front()->GetIntParam("Bank"), 2);
    EXPECT_EQ(messages.GetCount(), 0u);
}

// A stock holds the banks of its racks whatever bay their cells start at: an order for bay 5 of
// a rack whose bays start at 5 goes to that stock.
TEST_F(OrderShipping, AnOrderGoesToAStockWhoseRackStartsAfterTheFirstBay)
{
    CScopedMessageRecorder messages;
    std::string strName;
    const int nId = m_doc.NewElementName("STOCK_", strName);
    auto* pStock = new CGLStock(0.0f, 0.0f, 0.0f, strName, nId, &m_doc);
    pStock->SetAreaName("STK");
    m_doc.AddElement(pStock, true);
    CGLRack* pRack = AddRackToStock(pStock);
    ASSERT_NE(pRack, nullptr);
    pRack->SetStartBayNumber(5);
    m_controller.AddTarget(pStock);
    auto* pBox = new CGLBox;
    pBox->SetLocation(1, 5, 1);
    m_doc.AddElement(pBox, true);
    ASSERT_EQ(pStock->AddBox(pBox), 1);
    auto pDB = std::make_unique<COrderFileDB>();
    ASSERT_TRUE(pDB->ReadOrderFile(
        WriteOrders(Section("SHIP", "01", "<Order Location=\"STK-01-05-01\"/>"))));
    m_doc.GetRecord().m_pOrderFileDB = std::move(pDB);
    EXPECT_EQ(m_controller.GetBatchNo("F"), 1);
    const auto* pQueue = m_controller.FindQueue(pStock->m_strName);
    ASSERT_NE(pQueue, nullptr);
    ASSERT_EQ(pQueue->size(), 1u);
    EXPECT_EQ(pQueue->front()->GetCommand(), "SHIP_PALLET");
    EXPECT_EQ(pQueue->front()->GetIntParam("Bank"), 1);
    EXPECT_EQ(pQueue->front()->GetIntParam("Bay"), 5);
    EXPECT_EQ(pBox->GetFlagWord(0) & 1u, 1u);
    EXPECT_EQ(messages.GetCount(), 0u);
}

// A polling controller hands its queued orders to the cranes only while an order scheduler
// sends to it: one connected or taken away during the run counts from the next step.
TEST_F(OrderShipping, APollingControllerHandsOrdersOverOnlyWhileASchedulerSendsToIt)
{
    Stored(m_crane1, 1, 1, 1, "A");
    Stored(m_crane1, 1, 2, 1, "B");
    ASSERT_EQ(m_controller.RequestShipment(1, "A", 2, "OUT1", "F", "D1", "S1", "", "", 0, 0), 1);
    ASSERT_EQ(m_controller.RequestShipment(1, "B", 2, "OUT1", "F", "D2", "S2", "", "", 0, 0), 1);
    m_controller.TransferStep(1.0f, 0, nullptr);
    EXPECT_TRUE(m_crane1.GetJobQueue().empty()) << "no scheduler: the orders wait";
    CCountingScheduler scheduler;
    AddNamedConnectionPair("ControlConnect1", &scheduler, &m_controller);
    m_controller.TransferStep(1.0f, 0, nullptr);
    const std::size_t nHanded = m_crane1.GetJobQueue().size();
    EXPECT_GT(nHanded, 0u) << "a scheduler sends to it: the orders go out";
    RemoveNamedConnectionPair("ControlConnect1", &scheduler, &m_controller);
    for (int i = 0; i < 3; ++i)
        m_controller.TransferStep(1.0f, 0, nullptr);
    EXPECT_EQ(m_crane1.GetJobQueue().size(), nHanded) << "the scheduler gone: they wait again";
}

TEST_F(OrderShipping, TwinOrdersMergeTwoCellsOfOneCraneAndSchedulersHearOnce)
{
    m_controller.SetCarriageMode(2);
    CCountingScheduler scheduler;
    AddNamedConnectionPair("ControlConnect1", &scheduler, &m_controller);
    Stored(m_crane1, 1, 1, 1, "A");
    Stored(m_crane1, 2, 5, 2, "B");
    EXPECT_EQ(m_controller.RequestShipment(1, "A", 2, "OUT1", "F", "D1", "S1", "", "", 0, 0), 1);
    EXPECT_EQ(
        m_controller.RequestShipment(0, "AREA-02-05-02", 4, "OUT1", "F", "D2", "S2", "", "", 0, 0),
        1);
    EXPECT_EQ(m_controller.RequestShipment(7, "A", 0, "", "", "", "", "", "", 0, 0), 0);
    const auto* pQueue = m_controller.FindQueue("SC1");
    ASSERT_NE(pQueue, nullptr);
    ASSERT_EQ(pQueue->size(), 1u);
    const CMessage* p = pQueue->front();
    EXPECT_EQ(p->GetIntParam("m_nNyuSyukoMode"), 7);
    EXPECT_EQ(p->GetIntParam("m_nMessageType2"), 6);
    EXPECT_EQ(Cell(p, "2"), (std::vector<int>{2, 5, 2}));
    // Orders at cell 0-0-0 do not merge.
    // Two orders of one cell with a coordinate 0 do not merge.
    m_controller.RequestShipment(0, "AREA-01-00-00", 0, "", "", "", "", "", "", 0, 0);
    m_controller.RequestShipment(0, "AREA-01-00-00", 0, "", "", "", "", "", "", 0, 0);
    EXPECT_EQ(m_controller.FindQueue("SC1")->size(), 3u);
    for (int i = 0; i < 3; ++i)
        m_controller.TransferStep(1.0f, 0, nullptr);
    EXPECT_EQ(m_crane1.GetJobQueue().size(), 3u);
    EXPECT_EQ(scheduler.m_nTold, 1);
    RemoveNamedConnectionPair("ControlConnect1", &scheduler, &m_controller);
}

// In carriage mode 2 the second order of a file for another cell of the same crane rides with
// the first: the first message takes the second's cell, output, count, branch code, purpose and
// sequence and batch IDs as its "2" parameters; only the first message, the last of the queue,
// is marked as the batch's last.
TEST_F(OrderShipping, ATwinOrderTakesTheSecondOrdersValuesAsItsSecondParameters)
{
    m_controller.SetCarriageMode(2);
    Stored(m_crane1, 1, 2, 3, "BC1");
    Stored(m_crane1, 2, 4, 1, "BC2");
    auto pDB = std::make_unique<COrderFileDB>();
    ASSERT_TRUE(pDB->ReadOrderFile(WriteOrders(
        Section("SHIP", "01",
                "<Order Location=\"AREA-01-02-03\" Output=\"O1\" Quantity=\"2\" BranchBit=\"K1\" "
                "Option=\"picking\"/>"
                "<Order Location=\"AREA-02-04-01\" Output=\"O2\" Quantity=\"7\" BranchBit=\"K2\" "
                "Option=\"Depalletize\"/>"))));
    m_doc.GetRecord().m_pOrderFileDB = std::move(pDB);
    ASSERT_EQ(m_controller.GetBatchNo("F"), 1);
    const auto* pQueue = m_controller.FindQueue("SC1");
    ASSERT_NE(pQueue, nullptr);
    ASSERT_EQ(pQueue->size(), 1u);
    const CMessage* p = pQueue->front();
    EXPECT_EQ(p->GetIntParam("m_nNyuSyukoMode"), 7);
    EXPECT_EQ(p->GetIntParam("m_nMessageType2"), 6);
    EXPECT_EQ(Cell(p), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Cell(p, "2"), (std::vector<int>{2, 4, 1}));
    const std::pair<const char*, const char*> texts[] = {
        {"m_strIOSecitionName", "O1"},
        {"m_strIOSecitionName2", "O2"},
        {"m_strBunkiCode", "K1"},
        {"m_strBunkiCode2", "K2"},
        {"SeqID2", "L01"},
        {"BatchID2", "F"},
    };
    for (const auto& [pszName, pszValue] : texts)
        EXPECT_EQ(p->GetStringParam(pszName), pszValue) << pszName;
    EXPECT_EQ(p->GetIntParam("m_nDepalltizeCount"), 2);
    EXPECT_EQ(p->GetIntParam("m_nDepalltizeCount2"), 7);
    EXPECT_EQ(p->GetIntParam("m_nPurpose"), 2);
    EXPECT_EQ(p->GetIntParam("m_nPurpose2"), 8);
    EXPECT_EQ(p->GetBoolParam("bBatchLast"), 1);
    EXPECT_EQ(p->GetBoolParam("bBatchLast2"), 0);
}

// Orders by barcode (kind 03) find their load in whichever crane holds it and reserve it; the
// message for that crane carries the order's texts, the crane's own bank, the purpose of the
// trimmed option and the power-off timer when the order has one. A shipment request by barcode
// carries the request's texts instead; the load it took is reserved, so a second request for it
// waits.
TEST_F(OrderShipping, OrderAndRequestMessagesCarryTheirTextsToTheCraneThatHoldsTheLoad)
{
    Stored(m_crane2, 3, 4, 1, "BC2");
    Stored(m_crane1, 2, 7, 5, "BC3");
    Stored(m_crane2, 4, 2, 2, "REQ");
    auto pDB = std::make_unique<COrderFileDB>();
    ASSERT_TRUE(pDB->ReadOrderFile(WriteOrders(
        Section("SHIP", "03",
                "<Order ShippingBarCode=\"BC2\" BarCode=\"OB\" Destination=\"D\" AssortCode=\"AS\" "
                "Quantity=\"6\" BranchBit=\"BB\" Option=\" Replenish \" TimerCount=\"12.5\" "
                "Output=\"X\" Priority=\"2\"/>"
                "<Order ShippingBarCode=\"BC3\" Option=\"store\"/>"))));
    m_doc.GetRecord().m_pOrderFileDB = std::move(pDB);
    ASSERT_EQ(m_controller.GetBatchNo("F"), 1);
    ASSERT_EQ(m_controller.RequestShipment(1, "REQ", 8, "OUT2", "B7", "DR", "SB", "AR", "BR", 4, 9),
              1);

    struct SCase
    {
        const char* pszCrane;
        std::size_t nAt;
        std::vector<int> cell;
        int nPriority;
        std::vector<std::string> texts; // BatchID, SeqID, section, barcode, destination,
                                        // assort, branch, group
        int nCount;
        int nPurpose; // 0: none
        float fTimer; // 0: none
    };
    const SCase cases[] = {
        {"SC2", 0, {1, 4, 1}, 2, {"F", "L03", "X", "OB", "D", "AS", "BB", "G"}, 6, 4, 12.5f},
        {"SC1", 0, {2, 7, 5}, 0, {"F", "L03", "", "", "", "", "", "G"}, 0, 0, 0.0f},
        {"SC2", 1, {2, 2, 2}, 9, {"B7", "", "OUT2", "SB", "DR", "AR", "BR", ""}, 4, 8, 0.0f},
    };
    const char* const aszTexts[] = {"BatchID",
                                    "SeqID",
                                    "m_strIOSecitionName",
                                    "m_strBarcode",
                                    "m_strPalletDestination",
                                    "m_strShiwakeCode",
                                    "m_strBunkiCode",
                                    "m_strGroup"};
    for (const SCase& c : cases)
    {
        const auto* pQueue = m_controller.FindQueue(c.pszCrane);
        ASSERT_NE(pQueue, nullptr) << c.pszCrane;
        ASSERT_GT(pQueue->size(), c.nAt) << c.pszCrane;
        const CMessage* p = (*pQueue)[c.nAt];
        const std::string strCase = std::string(c.pszCrane) + " " + std::to_string(c.nAt);
        EXPECT_EQ(p->GetIntParam("m_nMessageType"), 6) << strCase;
        EXPECT_EQ(p->GetIntParam("m_nPriority"), c.nPriority) << strCase;
        EXPECT_EQ(Cell(p), c.cell) << strCase;
        for (std::size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(p->GetStringParam(aszTexts[i]), c.texts[i]) << strCase << " " << aszTexts[i];
        EXPECT_EQ(p->GetIntParam("m_nDepalltizeCount"), c.nCount) << strCase;
        EXPECT_EQ(p->GetIntParam("m_nNyuSyukoMode"), 3) << strCase;
        EXPECT_EQ(p->FindParam("m_nPurpose") != nullptr, c.nPurpose != 0) << strCase;
        EXPECT_EQ(p->GetIntParam("m_nPurpose"), c.nPurpose) << strCase;
        EXPECT_EQ(p->FindParam("m_fPowerOffTimer") != nullptr, c.fTimer != 0.0f) << strCase;
        EXPECT_FLOAT_EQ(static_cast<float>(p->GetFloatParam("m_fPowerOffTimer")), c.fTimer)
            << strCase;
    }
    ASSERT_EQ(m_controller.RequestShipment(1, "REQ", 8, "OUT2", "B7", "DR", "SB", "AR", "BR", 4, 9),
              1);
    EXPECT_EQ(m_controller.FindQueue("SC2")->size(), 2u);
    ASSERT_NE(m_controller.FindQueue("SHIP"), nullptr);
    EXPECT_EQ(m_controller.FindQueue("SHIP")->front()->GetCommand(), "SHIP_REQUEST_BARCODE");
}

// An order by barcode to a double-carriage crane finds its pallet over all four rack sides and
// names the load at its cell, so that the crane finds the pallet's cell by that name; any linked
// double-carriage crane holding a load there answers, not only the first one linked.
TEST_F(DoubleCarriageShipping, ABarcodeOrderNamesTheLoadAtItsCell)
{
    m_crane1.SetDoubleRack(1);
    m_crane2.SetJobArea("AREA2");
    m_crane2.SetFirstBank(1);
    const CGLElement* pSecond = Stored(m_crane2, 1, 4, 1, "BC2");
    const CGLElement* pFirst = Stored(m_crane1, 3, 3, 2, "BC1"); // a deep cell
    auto pDB = std::make_unique<COrderFileDB>();
    ASSERT_TRUE(pDB->ReadOrderFile(WriteOrders(Section(
        "SHIP", "03", "<Order ShippingBarCode=\"BC2\"/><Order ShippingBarCode=\"BC1\"/>"))));
    m_doc.GetRecord().m_pOrderFileDB = std::move(pDB);
    ASSERT_EQ(m_controller.GetBatchNo("F"), 1);

    const auto* pQueue1 = m_controller.FindQueue("SC1");
    const auto* pQueue2 = m_controller.FindQueue("SC2");
    ASSERT_TRUE(pQueue1 != nullptr && pQueue2 != nullptr);
    ASSERT_EQ(pQueue1->size(), 1u);
    EXPECT_EQ(Cell(pQueue1->front()), (std::vector<int>{3, 3, 2}));
    EXPECT_EQ(pQueue1->front()->GetStringParam("m_strWorkName"), pFirst->m_strName);
    ASSERT_EQ(pQueue2->size(), 1u);
    EXPECT_EQ(Cell(pQueue2->front()), (std::vector<int>{1, 4, 1}));
    EXPECT_EQ(pQueue2->front()->GetStringParam("m_strWorkName"), pSecond->m_strName);
}

// A request for a cell that no linked device holds is served with a message and queues nothing.
// Orders wait for a crane that takes no jobs; the crane is then deleted from the model: the next
// dispatch finds no linked device of that name, says so and drops the orders.
TEST_F(OrderShipping, OrdersThatNoLinkedDeviceHoldsAreDroppedWithAMessage)
{
    CScopedMessageRecorder messages;
    EXPECT_EQ(m_controller.RequestShipment(0, "NOWHERE-01-02-03", 0, "", "", "", "", "", "", 0, 0),
              1);
    EXPECT_TRUE(messages.Contains("该编号一致的自动立体仓库不存在。"));
    EXPECT_EQ(m_controller.GetQueueCount(), 0u);

    auto* pShip = new CGLShippingController;
    pShip->m_strName = "SHIP_DEL";
    pShip->SetPolling(0);
    m_doc.AddElement(pShip, true);
    auto* pCrane = new CGLCrane;
    pCrane->m_strName = "SC_DEL";
    pCrane->SetJobArea("AREA_DEL");
    pCrane->SetFirstBank(1);
    m_doc.AddElement(pCrane, true);
    pShip->AddTarget(pCrane);
    pCrane->AddSource(pShip);
    pCrane->SetCraneMode(7);
    ASSERT_EQ(pShip->RequestShipment(0, "AREA_DEL-01-02-03", 0, "", "", "", "", "", "", 0, 0), 1);
    pShip->TransferStep(1.0f, 0, nullptr);
    ASSERT_NE(pShip->FindQueue("SC_DEL"), nullptr);
    EXPECT_EQ(pShip->FindQueue("SC_DEL")->size(), 1u) << "the crane in state 7 takes nothing";

    m_doc.RemoveElement(pCrane, 1);
    pShip->TransferStep(1.0f, 0, nullptr);
    EXPECT_TRUE(messages.Contains("该自动立体仓库编号一致的自动立体仓库不存在。"));
    EXPECT_EQ(pShip->FindQueue("SC_DEL"), nullptr);
    EXPECT_EQ(pShip->GetQueueCount(), 0u);
}

// A barcode request waits its recheck interval, counted down by each sub-step's time as its
// m_fCheakInterval parameter holds it (to six decimals): 2.5 s of 0.1 s sub-steps end with the
// 25th, so the 26th finds the load that came meanwhile. Saved on the way, the request holds the
// seconds left, and a copy read from the record counts on from there.
TEST_F(OrderShipping, AWaitingRequestCountsDownItsRecheckIntervalAndIsSavedWithWhatIsLeft)
{
    m_controller.SetPolling(0);
    m_controller.SetRecheckInterval(2.5f);
    EXPECT_EQ(m_controller.RequestShipment(1, "LATE", 2, "OUT1", "F", "D1", "S1", "", "", 0, 0), 1);
    Stored(m_crane1, 1, 9, 1, "LATE");
    Steps(25, 0.1f);
    EXPECT_TRUE(m_crane1.GetJobQueue().empty()) << "the interval has just run out";
    Steps(1, 0.1f);
    EXPECT_EQ(m_crane1.GetJobQueue().size(), 1u);
    EXPECT_EQ(m_controller.FindQueue("SHIP"), nullptr);

    CGLShippingController waiting; // linked to nothing: the request waits on
    waiting.m_strName = "SHIP";
    waiting.SetPolling(0);
    waiting.SetRecheckInterval(2.5f);
    waiting.RequestShipment(1, "LATE", 2, "OUT1", "F", "D1", "S1", "", "", 0, 0);
    for (int i = 0; i < 10; ++i)
        waiting.TransferStep(0.1f, 0, nullptr);
    const auto* pRequests = waiting.FindQueue("SHIP");
    ASSERT_NE(pRequests, nullptr);
    ASSERT_EQ(pRequests->size(), 1u);
    EXPECT_EQ(pRequests->front()->FindParam("m_fCheakInterval")->GetString(), "1.500000");
    CArchive out;
    waiting.Serialize(out);
    CGLShippingController copy;
    CArchive in(out.GetBuffer());
    copy.Serialize(in);
    for (int i = 0; i < 5; ++i)
        copy.TransferStep(0.1f, 0, nullptr);
    ASSERT_NE(copy.FindQueue("SHIP"), nullptr);
    EXPECT_EQ(copy.FindQueue("SHIP")->front()->FindParam("m_fCheakInterval")->GetString(),
              "1.000000");
}

// A stock check whose orders are all in stock reserves the loads it counted and orders each from
// its crane: type 6, priority 0, the bank as the crane numbers it, then the carriage mode's
// m_nNyuSyukoMode, set after queueing, so that the second order never joins the first.
TEST_F(OrderShipping, AStockCheckInStockOrdersEachCountedLoadFromItsCrane)
{
    for (int nCarriage : {1, 2})
    {
        SCOPED_TRACE(nCarriage);
        CScopedMessageRecorder messages;
        CGLShippingController controller;
        controller.m_strName = "SHIP";
        controller.SetDocument(&m_doc);
        controller.AddTarget(&m_crane2);
        controller.SetPolling(0);
        controller.SetCarriageMode(nCarriage);
        std::vector<std::unique_ptr<CGLBoxOfCarton>> boxes;
        for (const auto& [pszProduct, nBank, nBay] : {std::tuple{"X", 3, 1}, std::tuple{"Y", 4, 2}})
        {
            boxes.push_back(std::make_unique<CGLBoxOfCarton>());
            CGLBoxOfCarton& box = *boxes.back();
            box.m_strName = std::string("BOX") + pszProduct;
            box.SetProductCode(pszProduct);
            box.SetQuantity(4);
            box.m_strDestination = "D";
            box.SetRoute("R");
            ASSERT_TRUE(m_crane2.AddRackPallet(&box, nBank, nBay, 1));
        }
        auto pDB = std::make_unique<COrderFileDB>();
        ASSERT_TRUE(pDB->ReadOrderFile(WriteOrders(
            Section("SHIP", "02",
                    "<Order ProductID=\"X\" Quantity=\"4\" Route=\"R\" Destination=\"D\"/>"
                    "<Order ProductID=\"Y\" Quantity=\"2\" Route=\"R\" Destination=\"D\"/>"))));
        m_doc.GetRecord().m_pOrderFileDB = std::move(pDB);
        ASSERT_EQ(controller.GetBatchNo("F"), 1);
        m_crane2.SetCraneMode(7); // the orders stay in the controller's queue
        controller.TransferStep(1.0f, 0, nullptr);
        const auto* pQueue = controller.FindQueue("SC2");
        ASSERT_NE(pQueue, nullptr);
        ASSERT_EQ(pQueue->size(), 2u);
        const std::vector<int> aBanks = {1, 2}, aBays = {1, 2};
        for (std::size_t i = 0; i < 2; ++i)
        {
            const CMessage* p = (*pQueue)[i];
            EXPECT_EQ(p->GetIntParam("m_nMessageType"), 6);
            EXPECT_EQ(p->GetIntParam("m_nPriority"), 0);
            EXPECT_EQ(Cell(p), (std::vector<int>{aBanks[i], aBays[i], 1}));
            EXPECT_EQ(p->GetIntParam("m_nNyuSyukoMode"), nCarriage == 1 ? 3 : 7);
            EXPECT_EQ(p->FindParam("m_nMessageType2"), nullptr);
            EXPECT_EQ(boxes[i]->GetFlagWord(0) & 1u, 1u) << "reserved";
        }
        EXPECT_EQ(controller.FindQueue("SHIP"), nullptr);
        EXPECT_EQ(messages.GetCount(), 0u);
        m_crane2.SetCraneMode(0);
        controller.ResetForRun();
        controller.RemoveTarget(&m_crane2);
        for (auto& p : boxes)
            m_crane2.OnElementDeleted(p.get());
    }
}

// A stock check of two orders of one route and destination waits as a whole while either is
// short: nothing is reserved or ordered, not even the order in stock. Once the missing product
// is there, the next attempt, a recheck interval later, orders both loads.
TEST_F(OrderShipping, AStockCheckShortForEitherOrderWaitsWhole)
{
    const struct
    {
        const char* pszInStock; // the product stored from the start
        const char* pszLate;    // the product that comes after the first attempt
    } aCases[] = {{"X", "Y"}, {"Y", "X"}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszLate);
        CScopedMessageRecorder messages;
        CGLShippingController controller;
        controller.m_strName = "SHIP";
        controller.SetDocument(&m_doc);
        controller.AddTarget(&m_crane2);
        controller.SetPolling(0);
        controller.SetRecheckInterval(5.0f);
        std::vector<std::unique_ptr<CGLBoxOfCarton>> boxes;
        const auto store = [&](const char* pszProduct, int nBay)
        {
            boxes.push_back(std::make_unique<CGLBoxOfCarton>());
            CGLBoxOfCarton& box = *boxes.back();
            box.m_strName = std::string("BOX") + pszProduct;
            box.SetProductCode(pszProduct);
            box.SetQuantity(4);
            box.m_strDestination = "D";
            box.SetRoute("R");
            EXPECT_TRUE(m_crane2.AddRackPallet(&box, 3, nBay, 1));
        };
        store(c.pszInStock, 1);
        auto pDB = std::make_unique<COrderFileDB>();
        ASSERT_TRUE(pDB->ReadOrderFile(WriteOrders(
            Section("SHIP", "02",
                    "<Order ProductID=\"X\" Quantity=\"4\" Route=\"R\" Destination=\"D\"/>"
                    "<Order ProductID=\"Y\" Quantity=\"2\" Route=\"R\" Destination=\"D\"/>"))));
        m_doc.GetRecord().m_pOrderFileDB = std::move(pDB);
        ASSERT_EQ(controller.GetBatchNo("F"), 1);
        const auto* pRequests = controller.FindQueue("SHIP");
        ASSERT_NE(pRequests, nullptr);
        ASSERT_EQ(pRequests->size(), 1u);
        EXPECT_EQ(pRequests->front()->GetCommand(), "CHECK_ZAIKO");

        const auto& jobs = m_crane2.GetJobQueue();
        controller.TransferStep(1.0f, 0, nullptr);
        EXPECT_EQ(jobs.size(), 0u);
        EXPECT_EQ(boxes[0]->GetFlagWord(0) & 1u, 0u) << "the order in stock reserves nothing";
        store(c.pszLate, 2);
        for (int i = 0; i < 5; ++i)
            controller.TransferStep(1.0f, 0, nullptr);
        EXPECT_EQ(jobs.size(), 0u) << "the check waits its recheck interval";
        controller.TransferStep(1.0f, 0, nullptr);
        ASSERT_EQ(jobs.size(), 2u);
        for (const auto& p : boxes)
            EXPECT_EQ(p->GetFlagWord(0) & 1u, 1u) << p->m_strName;
        EXPECT_EQ(controller.FindQueue("SHIP"), nullptr);
        EXPECT_EQ(messages.GetCount(), 0u);
        controller.RemoveTarget(&m_crane2);
        m_crane2.ResetForRun();
        for (auto& p : boxes)
            m_crane2.OnElementDeleted(p.get());
    }
}

namespace
{
class ShippingTypeDefaults : public CTypeDefaultsFileTest
{
};

// The names of a property list, deleting the list.
std::vector<std::string> TakeShippingPropertyNames(CPropertyList& list)
{
    std::vector<std::string> names;
    for (CGLElementParamProperty* p : list)
        names.push_back(p->GetName());
    DeletePropertyList(list);
    return names;
}
} // namespace

// A controller placed without a profile section writes one: the interval and the first colour
// (in 0-255) as whole numbers, the scale as it is. One placed after takes the file's values and
// fills in the keys the file lacks; saving the defaults writes its current values.
TEST_F(ShippingTypeDefaults, TheSectionHoldsTheIntervalTheScaleAndTheFirstColour)
{
    {
        CGLShippingController fresh;
        fresh.SetInterval(12.75f); // set after the section was written: not saved
    }
    EXPECT_EQ(JoinLines(FileLines()),
              JoinLines({"[ShippingController]", "Interval=10", "Scale=1.000000", "Color_1_Red=51",
                         "Color_1_Green=178", "Color_1_Blue=153"}));

    WriteFile("[ShippingController]\r\nScale=2.5\r\nInterval=25\r\nColor_1_Green=255\r\n");
    CGLShippingController placed;
    EXPECT_FLOAT_EQ(placed.GetInterval(), 25.0f);
    EXPECT_FLOAT_EQ(placed.GetScale(), 2.5f);
    EXPECT_FLOAT_EQ(placed.GetColor1G(), 1.0f);
    EXPECT_FLOAT_EQ(placed.GetColor1R(), 0.2f);
    EXPECT_EQ(JoinLines(FileLines()),
              JoinLines({"[ShippingController]", "Scale=2.5", "Interval=25", "Color_1_Green=255",
                         "Color_1_Red=51", "Color_1_Blue=153"}));

    placed.SetInterval(12.75f);
    placed.SetScale(0.5f);
    placed.SetColor1(1.0f, 0.5f, 0.0f);
    placed.ExchangeProfileDefaults(1);
    EXPECT_EQ(JoinLines(FileLines()),
              JoinLines({"[ShippingController]", "Scale=0.500000", "Interval=12",
                         "Color_1_Green=127", "Color_1_Red=255", "Color_1_Blue=0"}));
}

// The property grid shows the generation window and file and the order interval as a time; the
// second and third colours, the speed, the barcode and the form are not shown.
TEST(CGLShippingController, ThePropertiesSetTheGenerationWindowFileAndInterval)
{
    CGLShippingController controller;
    CPropertyList classList;
    controller.AddClassProperties(classList);
    const std::vector<std::string> classNames = TakeShippingPropertyNames(classList);
    for (const char* psz : {"Color2R", "Color2G", "Color2B", "Color3R", "Color3G", "Color3B"})
        EXPECT_EQ(std::count(classNames.begin(), classNames.end(), psz), 0) << psz;
    ASSERT_GE(classNames.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(classNames.end() - 3, classNames.end()),
              (std::vector<std::string>{"GenerationStartTime", "GenerationEndTime",
                                        "GenerationFileName"}));

    CPropertyList standard;
    controller.GetStandardProperties(standard);
    CGLElementParamProperty* pInterval = standard.GetAt(standard.Find("Interval"));
    ASSERT_NE(pInterval, nullptr);
    EXPECT_STREQ(PropertyKindName(pInterval), "time");
    const std::vector<std::string> shown = TakeShippingPropertyNames(standard);
    for (const char* psz : {"Speed", "BarCode", "Form", "Color2", "Color3"})
        EXPECT_EQ(std::count(shown.begin(), shown.end(), psz), 0) << psz;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Dimention"), 1);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.front(), "Dimention"); // a Dimention group always heads the list
    EXPECT_EQ(std::vector<std::string>(shown.end() - 2, shown.end()),
              (std::vector<std::string>{"Scale", "Interval"}));

    struct SShippingPropertyCase
    {
        const char* pszName;
        const char* pszText;
    };
    const SShippingPropertyCase aCases[] = {{"GenerationStartTime", "15"},
                                            {"GenerationEndTime", "3600"},
                                            {"GenerationFileName", "Orders.dat"}};
    for (const SShippingPropertyCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CGLElementParamProperty* p = FindPropertyByName(&controller, c.pszName);
        ASSERT_NE(p, nullptr);
        p->FromString(&controller, c.pszText, "");
    }
    EXPECT_FLOAT_EQ(controller.GetGenerationStartTime(), 15.0f);
    EXPECT_FLOAT_EQ(controller.GetGenerationEndTime(), 3600.0f);
    EXPECT_EQ(controller.GetGenerationFileName(), "Orders.dat");
}
