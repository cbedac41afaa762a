#include "control/GLFlowController.h"
#include "devices/loads/Box.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "platform/Archive.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"

#include <algorithm>
#include <cfloat>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
CGLBox* NewBox(CQoremuDoc& doc, float fHeight)
{
    std::string strName;
    const int nId = doc.NewElementName("BOX_", strName);
    auto* p = new CGLBox(0, 0, 0, strName, "b", nId, 0.3f, fHeight, 0.3f, 1, 0, 0, nullptr);
    p->SetDocument(&doc);
    doc.AddElement(p, true);
    return p;
}
} // namespace

namespace
{
// A document whose trace is listened to: it keeps every line with its severity, kind and element.
class CListenedDoc : public CQoremuDoc
{
public:
    struct SLine
    {
        std::string strText;
        int nSeverity, nKind;
        const CGLElement* pElement;
    };
    bool IsTraceListening() const override { return true; }
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        m_Lines.push_back({strText, nSeverity, nKind, pElement});
        CQoremuDoc::TraceEvent(strText, nSeverity, nKind, pElement);
    }
    std::vector<SLine> m_Lines;
};
} // namespace

// A box a source hands to a sink is traced by the sink on arrival: its name and " arrived at
// here.", kind 1, severity 0.
TEST(CGLPartSink, AnArrivalIsTracedWhenTheTraceIsListenedTo)
{
    CListenedDoc doc;
    PrepareRun(doc, 1.0, 1.0);
    auto* pSource = AddTo<CGLPartSource>(doc, "PART_SOURCE_");
    auto* pSink = AddTo<CGLPartSink>(doc, "PART_SINK_", 3.0f);
    pSink->SetInterval(100.0f);
    pSource->SetNextDevice(pSink);
    for (int i = 0; i < 3 && pSink->m_WorkList.empty(); ++i)
        doc.SimulationStep();
    ASSERT_EQ(pSink->m_WorkList.size(), 1u);
    const std::string strArrived = pSink->m_WorkList.front()->GetName() + " arrived at here.";
    int nArrivals = 0;
    for (const auto& line : doc.m_Lines)
        if (line.strText == strArrived)
        {
            ++nArrivals;
            EXPECT_EQ(line.nKind, 1);
            EXPECT_EQ(line.nSeverity, 0);
            EXPECT_EQ(line.pElement, pSink);
        }
    EXPECT_EQ(nArrivals, 1);
}

TEST(CGLPartSink, PilesLoadsAndRemovesTheNewestEachInterval)
{
    CQoremuDoc doc;
    PrepareRun(doc, 1.0, 1.0);
    auto* pSink = AddTo<CGLPartSink>(doc, "PART_SINK_");
    pSink->SetInterval(5.0f);
    // Loads arrive every 2 s.
    std::vector<CGLBox*> aBoxes;
    for (int t = 1; t <= 5; ++t)
    {
        if (t % 2 == 0)
        {
            aBoxes.push_back(NewBox(doc, 0.25f));
            ASSERT_EQ(pSink->AddBox(aBoxes.back()), 1);
        }
        doc.SimulationStep();
    }
    // At 5 s the newest (the second, placed at 0.25) is gone; the pile falls back to its base.
    ASSERT_EQ(pSink->m_WorkList.size(), 1u);
    EXPECT_EQ(pSink->m_WorkList.front(), aBoxes[0]);
    EXPECT_FLOAT_EQ(pSink->GetPileHeight(), 0.25f);
    EXPECT_EQ(doc.FindElement(aBoxes[0]->GetName()), aBoxes[0]);
    EXPECT_EQ(pSink->GetAcceptedCount(), 2);
}

// Boxes absorbed, and boxes going with a sink deleted while it holds them, leave every list of
// the model; the boxes made next, in the storage they left, are listed, found and removed as
// any other.
TEST(CGLPartSink, BoxesMadeWhereAbsorbedOnesWereAreListedAnew)
{
    CQoremuDoc doc;
    PrepareRun(doc, 1.0, 1.0);
    auto* pSink = AddTo<CGLPartSink>(doc, "PART_SINK_");
    pSink->SetInterval(1.0f);
    auto* pOther = AddTo<CGLPartSink>(doc, "PART_SINK_");
    pOther->SetInterval(1000.0f);
    const std::size_t nDevices = doc.GetElementCount();
    for (int nRound = 0; nRound < 3; ++nRound)
    {
        SCOPED_TRACE(nRound);
        std::vector<std::pair<CGLBox*, std::string>> made;
        for (CGLPartSink* p : {pSink, pSink, pOther, pOther})
        {
            CGLBox* pBox = NewBox(doc, 0.25f);
            made.emplace_back(pBox, pBox->GetName());
            ASSERT_EQ(p->AddBox(pBox), 1);
        }
        for (const auto& [pBox, strName] : made)
        {
            EXPECT_EQ(doc.FindElement(strName), pBox);
            EXPECT_EQ(doc.FindElementById(pBox->GetId()), pBox);
        }
        doc.SimulationStep(); // the sink's newest goes
        doc.SimulationStep(); // and the next
        EXPECT_TRUE(pSink->m_WorkList.empty());
        EXPECT_EQ(doc.GetElementCount(), nDevices + 2 * static_cast<std::size_t>(nRound + 1));
        for (std::size_t i = 0; i < 2; ++i)
            EXPECT_EQ(doc.FindElement(made[i].second), nullptr);
        EXPECT_TRUE(doc.GetRemovalQueue().empty());
    }
    // The other sink goes with the six boxes it holds.
    doc.RemoveElement(pOther, 1);
    EXPECT_EQ(doc.GetElementCount(), nDevices - 1);
    CGLBox* pBox = NewBox(doc, 0.25f);
    const std::string strName = pBox->GetName();
    EXPECT_EQ(doc.FindElement(strName), pBox);
    ASSERT_EQ(pSink->AddBox(pBox), 1);
    doc.SimulationStep();
    EXPECT_EQ(doc.FindElement(strName), nullptr);
    EXPECT_EQ(doc.GetElementCount(), nDevices - 1);
}

TEST(CGLPartSink, LimitGivesNoRoomOncePileReachesHeight)
{
    CQoremuDoc doc;
    PrepareRun(doc, 1.0, 1.0);
    auto* pSink = AddTo<CGLPartSink>(doc, "PART_SINK_");
    EXPECT_EQ(pSink->GetFreeRoom(nullptr, nullptr), FLT_MAX);
    pSink->SetLimit(1);
    std::vector<float> aRooms;
    for (int i = 0; i < 4; ++i)
    {
        aRooms.push_back(pSink->GetFreeRoom(nullptr, nullptr));
        pSink->AddBox(NewBox(doc, 0.5f));
    }
    // The fourth load went on at 1.5 < 1.7; after it the pile is 2.0.
    EXPECT_EQ(aRooms, (std::vector<float>{FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX}));
    EXPECT_EQ(pSink->GetFreeRoom(nullptr, nullptr), 0.0f);
    // No room until the Interval has passed and the newest load is taken off the pile.
    for (int t = 1; t < 5; ++t)
    {
        doc.SimulationStep();
        EXPECT_EQ(pSink->GetFreeRoom(nullptr, nullptr), 0.0f) << t;
    }
    doc.SimulationStep();
    EXPECT_FLOAT_EQ(pSink->GetPileHeight(), 1.5f);
    EXPECT_EQ(pSink->GetFreeRoom(nullptr, nullptr), FLT_MAX);
}

TEST(CGLPartSink, PalletRaisesThePileByATenthOfItsHeight)
{
    CQoremuDoc doc;
    PrepareRun(doc, 1.0, 1.0);
    auto* pSink = AddTo<CGLPartSink>(doc, "PART_SINK_");
    auto* pPallet = AddTo<CGLPallet>(doc, "PALLET_");
    pPallet->SetHeight(1.2f);
    pPallet->SetDrawLift(0.3f);
    pSink->AddBox(pPallet);
    EXPECT_NEAR(pSink->GetPileHeight(), 0.12f, 1e-6);
    EXPECT_EQ(pPallet->GetDrawLift(), 0.0f);
}

TEST(CGLPartSink, CountLimitStopsTheRunAtTheEndOfTheStep)
{
    CQoremuDoc doc;
    PrepareRun(doc, 1.0, 1.0);
    doc.SetBatchRun(1);
    auto* pSink = AddTo<CGLPartSink>(doc, "PART_SINK_");
    pSink->SetCountLimit(10);
    for (int i = 0; i < 9; ++i)
        pSink->AddBox(NewBox(doc, 0.1f));
    EXPECT_TRUE(doc.IsRunning());
    pSink->AddBox(NewBox(doc, 0.1f));
    EXPECT_FALSE(doc.IsRunning());
    EXPECT_TRUE(doc.IsRunFinished());
    EXPECT_EQ(doc.GetResultCode(), 0);
    EXPECT_TRUE(pSink->IsSelected());
}

TEST(CGLPartSink, RecordLineAndDirectionMarkAndReset)
{
    CQoremuDoc doc;
    PrepareRun(doc, 1.0, 1.0);
    doc.SetRecord(1, 1.0f);
    auto* pSink = AddTo<CGLPartSink>(doc, "PART_SINK_");
    pSink->SetLogChildElementCount(1);
    pSink->SetInterval(100.0f);
    pSink->AddBox(NewBox(doc, 0.1f));
    pSink->AddBox(NewBox(doc, 0.1f));
    doc.SimulationStep();
    EXPECT_NE(doc.GetRecordLine().find(pSink->GetName() + "_BOX_COUNT,2,"), std::string::npos);

    for (int i = 0; i < 5; ++i)
        pSink->CycleDirectionMark();
    EXPECT_EQ(pSink->GetDirectionMark(), 0);

    const std::string strName = pSink->m_WorkList.front()->GetName();
    pSink->SetDestination("D1");
    pSink->SetCountLimit(9);
    pSink->ResetForRun();
    EXPECT_TRUE(pSink->m_WorkList.empty());
    EXPECT_EQ(doc.FindElement(strName), nullptr);
    EXPECT_EQ(pSink->GetAcceptedCount(), 0);
    // The reset empties the pile and the destination; the settings and the count limit stay.
    EXPECT_FLOAT_EQ(pSink->GetPileHeight(), 0.0f);
    EXPECT_EQ(pSink->GetDestination(), "");
    EXPECT_EQ(pSink->GetCountLimit(), 9);
    EXPECT_FLOAT_EQ(pSink->GetInterval(), 100.0f);
}

TEST(CGLPartSink, ArchiveRoundTripKeepsSettings)
{
    CGLPartSink sink;
    sink.SetInterval(7.0f);
    sink.SetLimit(1);
    sink.SetCountLimit(12);
    sink.SetJobRequestGroup("G1");
    sink.CycleDirectionMark();
    std::unique_ptr<CGLPartSink> pCopy(RoundTrip<CGLPartSink>(&sink));
    EXPECT_FLOAT_EQ(pCopy->GetInterval(), 7.0f);
    EXPECT_EQ(pCopy->GetLimit(), 1);
    EXPECT_EQ(pCopy->GetCountLimit(), 12);
    EXPECT_EQ(pCopy->GetJobRequestGroup(), "G1");
    EXPECT_EQ(pCopy->GetDirectionMark(), 1);
}

// Where a worker walks to: the base's centre, its middle edges or the points opposite them, by
// the direction mark, in the frame the sink stands in (turns about X included).
TEST(CGLPartSink, ApproachPointsFollowTheDirectionMarkInTheSinksFrame)
{
    struct
    {
        float fTurnX, fTurnZ;
        int nMark;
        float x, h, y;
    } const aCases[] = {
        {0, 0, 0, 2, 0, 2.5f},  {0, 0, 1, 1, 0, 2.5f},   {0, 0, 2, 2, 0, 2},
        {0, 0, 3, 3, 0, 2.5f},  {0, 0, 4, 2, 0, 3},      {0, 90, 0, 1.5f, 0, 1},
        {0, 90, 1, 1.5f, 0, 2}, {90, 0, 0, 2, -0.5f, 2}, {90, 0, 3, 3, 0, 2}, // the height of P3
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.fTurnX << " " << c.fTurnZ << " " << c.nMark);
        CGLPartSink sink; // at X 1, Y 2; 2 long and 1 wide
        sink.SetLocalX(1.0f);
        sink.SetPositionY(2.0f);
        sink.SetLength(2.0f);
        sink.SetWidth(1.0f);
        sink.SetRotationX(c.fTurnX);
        sink.SetRotationZ(c.fTurnZ);
        while (sink.GetDirectionMark() != c.nMark)
            sink.CycleDirectionMark();
        float x = 0, h = 0, y = 0;
        sink.GetBoxMin(&x, &h, &y);
        EXPECT_NEAR(x, c.x, 1e-4);
        EXPECT_NEAR(h, c.h, 1e-4);
        EXPECT_NEAR(y, c.y, 1e-4);
        float ex = 0, eh = 0, ey = 0;
        sink.GetBoxMax(&ex, &eh, &ey); // the exit is the same point
        EXPECT_EQ(std::tuple(ex, eh, ey), std::tuple(x, h, y));
    }
}

// The load that reaches the count limit stops the run, but the step it came in goes on to its
// end: a source making a box in every sub-step of 0.1 s still hands the sink all ten of the
// step, the limit being three.
TEST(CGLPartSink, TheStepInWhichTheCountLimitIsReachedRunsToItsEnd)
{
    CQoremuDoc doc;
    PrepareRun(doc, 1.0, 0.1);
    auto* pSource = AddTo<CGLPartSource>(doc, "PART_SOURCE_");
    auto* pSink = AddTo<CGLPartSink>(doc, "PART_SINK_", 3.0f);
    pSource->SetNextDevice(pSink);
    pSource->SetInterval(0.05f);
    pSink->SetInterval(1000.0f);
    pSink->SetCountLimit(3);
    doc.SimulationStep();
    EXPECT_FALSE(doc.IsRunning());
    EXPECT_TRUE(pSink->IsSelected());
    EXPECT_EQ(pSink->GetAcceptedCount(), 10);
    EXPECT_EQ(pSink->m_WorkList.size(), 10u);
}

// A line saved while the sink holds a pile and counts towards its next removal is opened again:
// both go on alike. A box of 0.2 m comes in every step from the second; the sink takes the newest
// away at 5, 10 and 15 s, so after 16 s it holds twelve of the fifteen it accepted, piled 2.4 m.
TEST(CGLPartSink, ASinkSavedMidRunGoesOnAsTheUnsavedOne)
{
    CQoremuDoc doc;
    PrepareRun(doc, 1.0, 1.0);
    auto* pSource = AddTo<CGLPartSource>(doc, "PART_SOURCE_");
    auto* pSink = AddTo<CGLPartSink>(doc, "PART_SINK_", 3.0f);
    pSource->SetNextDevice(pSink);
    pSource->SetInterval(1.0f);
    pSink->SetInterval(5.0f);
    for (int i = 0; i < 7; ++i)
        doc.SimulationStep();
    CQoremuDoc copy;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(doc, copy, strError)) << strError;
    auto* pCopy = dynamic_cast<CGLPartSink*>(copy.FindElement(pSink->GetName()));
    ASSERT_NE(pCopy, nullptr);
    copy.StartSimulation();
    auto names = [](const CGLPartSink* p)
    {
        std::vector<std::string> v;
        for (const CGLElement* pLoad : p->m_WorkList)
            v.push_back(pLoad->GetName());
        return v;
    };
    for (int s = 8; s <= 16; ++s)
    {
        SCOPED_TRACE(s);
        doc.SimulationStep();
        copy.SimulationStep();
        EXPECT_EQ(names(pCopy), names(pSink));
        EXPECT_FLOAT_EQ(pCopy->GetPileHeight(), pSink->GetPileHeight());
        EXPECT_EQ(pCopy->GetAcceptedCount(), pSink->GetAcceptedCount());
    }
    EXPECT_EQ(pCopy->GetAcceptedCount(), 15);
    EXPECT_EQ(pCopy->m_WorkList.size(), 12u);
    EXPECT_NEAR(pCopy->GetPileHeight(), 2.4f, 1e-5);
    copy.CloseDocument();
}

namespace
{
// "name kind" of each entry of a property list, a group's entries indented under it.
std::vector<std::string> SinkListLines(const CPropertyList& list)
{
    std::vector<std::string> lines;
    for (CGLElementParamProperty* p : list)
    {
        lines.push_back(p->GetName() + " " + PropertyKindName(p));
        if (auto* pGroup = dynamic_cast<CGLElementParamPropertyGroup*>(p))
            for (const std::string& str : SinkListLines(pGroup->GetChildren()))
                lines.push_back("  " + str);
    }
    return lines;
}

int CountStartingWith(const std::vector<std::string>& lines, const std::string& strStart)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& s)
                                          { return s.rfind(strStart, 0) == 0; }));
}

class PartSinkDefaults : public CTypeDefaultsFileTest
{
};
} // namespace

// The sink's lists: the common set without the second and third colours and the form, then its
// Interval, Limit and LogChildElementCount; the standard page without the second and third
// colours, the speed, the barcode and the form, ending with Limit and Interval.
TEST(CGLPartSink, ItsPropertyListsInTheirOrder)
{
    CGLPartSink sink;
    const std::vector<std::string> names = SinkListLines(GetClassProperties(&sink));
    for (const char* psz : {"Color2", "Color3", "Form "})
        EXPECT_EQ(CountStartingWith(names, psz), 0) << psz;
    EXPECT_EQ(CountStartingWith(names, "Color1R "), 1);
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(
        std::vector<std::string>(names.end() - 3, names.end()),
        (std::vector<std::string>{"Interval time", "Limit bool", "LogChildElementCount bool"}));

    CPropertyList standard;
    sink.GetStandardProperties(standard);
    const std::vector<std::string> lines = SinkListLines(standard);
    for (const char* psz : {"Color2 ", "Color3 ", "Speed ", "BarCode ", "Form "})
        EXPECT_EQ(CountStartingWith(lines, psz), 0) << psz;
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"Limit bool", "Interval time"}));
}

// A new type-defaults file gets the section in its order with the sink's defaults (Color1 0.56,
// 0.5, 0.5 as 142, 127, 127); a sink made later takes what the file holds and writes back each
// key it misses.
TEST_F(PartSinkDefaults, EveryKeyIsWrittenInOrderAndReadBack)
{
    {
        CGLPartSink sink;
    }
    EXPECT_EQ(FileLines(), (std::vector<std::string>{
                               "[PartSink]", "Limit=FALSE", "ProcessTime=5.000000",
                               "Length=1.000000", "Height=1.700000", "Width=1.000000",
                               "Color_1_Red=142", "Color_1_Green=127", "Color_1_Blue=127"}));
    WriteFile("[PartSink]\r\nLimit=TRUE\r\nProcessTime=2.5\r\nHeight=2\r\nColor_1_Blue=255\r\n");
    CGLPartSink sink;
    EXPECT_EQ(sink.GetLimit(), 1);
    EXPECT_FLOAT_EQ(sink.GetInterval(), 2.5f);
    EXPECT_FLOAT_EQ(sink.GetHeight(), 2.0f);
    EXPECT_FLOAT_EQ(sink.GetLength(), 1.0f);
    EXPECT_FLOAT_EQ(sink.GetColor1B(), 1.0f);
    FlushProfileCache();
    const std::vector<std::string> lines = FileLines();
    for (const char* psz : {"Length=1.000000", "Width=1.000000", "Color_1_Red=142"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), psz), lines.end()) << psz;
}

// A flow controller watching the sink counts each load the sink accepts out of its zone.
TEST(CGLPartSink, AFlowControllerWatchingTheSinkCountsEachArrivalOut)
{
    CQoremuDoc doc;
    PrepareRun(doc, 1.0, 1.0);
    auto* pSink = AddTo<CGLPartSink>(doc, "PART_SINK_");
    auto* pFc = AddTo<CGLFlowController>(doc, "FLOW_CONTROLLER_");
    AddNamedConnectionPair("ControlConnect1", pFc, pSink);
    const int nBefore = pFc->GetFlowCounter();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(pSink->AddBox(NewBox(doc, 0.1f)), 1);
    EXPECT_EQ(pFc->GetFlowCounter(), nBefore - 3);
    EXPECT_EQ(pFc->GetFlowOutTotal(), 3);
}

namespace
{
// A sink's record of stored version nVer: the element record of today, then the sink's own
// fields that version held, with recognisable values.
std::vector<std::uint8_t> SinkRecordOfVersion(int nVer)
{
    CGLPartSink sink;
    CArchive out;
    out.WriteObject(&sink);
    std::vector<std::uint8_t> bytes = out.GetBuffer();
    CArchive emptyText;
    emptyText << std::string();
    // Today's sink fields: version, eight floats, Limit, the group, four ints.
    bytes.resize(bytes.size() - (4 + 8 * 4 + 4 + emptyText.GetBuffer().size() + 4 * 4));
    CArchive tail;
    tail << static_cast<std::int32_t>(nVer);
    for (float f : {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 7.5f, 1.25f})
        tail << f;
    tail << static_cast<std::int32_t>(1); // Limit
    if (nVer >= 2)
        tail << std::string("G7");
    if (nVer >= 3)
        tail << static_cast<std::int32_t>(3) << static_cast<std::int32_t>(1);
    if (nVer >= 4)
        tail << static_cast<std::int32_t>(20) << static_cast<std::int32_t>(6);
    const std::vector<std::uint8_t>& t = tail.GetBuffer();
    bytes.insert(bytes.end(), t.begin(), t.end());
    return bytes;
}
} // namespace

// Files of every version the sink has written still open: each reads the fields its version
// held, in their order, and the fields it lacks keep their defaults.
TEST(CGLPartSink, RecordsOfEachStoredVersionReadTheFieldsTheyHold)
{
    struct SCase
    {
        int nVer;
        const char* pszGroup;
        int nMark, nVisible, nCountLimit, nAccepted;
    };
    for (const SCase& c : {SCase{1, "", 0, 0, 0, 0}, SCase{2, "G7", 0, 0, 0, 0},
                           SCase{3, "G7", 3, 1, 0, 0}, SCase{4, "G7", 3, 1, 20, 6}})
    {
        SCOPED_TRACE(c.nVer);
        CArchive in(SinkRecordOfVersion(c.nVer));
        std::unique_ptr<CGLPartSink> p(
            static_cast<CGLPartSink*>(in.ReadObject(RUNTIME_CLASS(CGLPartSink))));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_FLOAT_EQ(p->GetPileHeight(), 0.2f);
        EXPECT_FLOAT_EQ(p->GetInterval(), 7.5f);
        EXPECT_EQ(p->GetLimit(), 1);
        EXPECT_EQ(p->GetJobRequestGroup(), c.pszGroup);
        EXPECT_EQ(p->GetDirectionMark(), c.nMark);
        EXPECT_EQ(p->IsIOMarkVisible(), c.nVisible);
        EXPECT_EQ(p->GetCountLimit(), c.nCountLimit);
        EXPECT_EQ(p->GetAcceptedCount(), c.nAccepted);
        // Written again, it is a record of today's version.
        CArchive again;
        p->Serialize(again);
        CGLPartSink copy;
        CArchive back(again.GetBuffer());
        copy.Serialize(back);
        EXPECT_EQ(copy.GetJobRequestGroup(), c.pszGroup);
        EXPECT_EQ(copy.GetCountLimit(), c.nCountLimit);
        EXPECT_EQ(copy.IsIOMarkVisible(), c.nVisible);
    }
}
