#include "control/service/GLPositionMover.h"
#include "control/service/GLTimerCounter.h"
#include "document/QoremuDoc.h"
#include "elements/CountInput.h"
#include "elements/ElementMenu.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestDocServices.h"
#include "workers/intelligent/GLIntelligentPoint.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// An element that keeps the last count pushed to it.
class CCountedElement : public CGLElement, public CCountInput
{
public:
    explicit CCountedElement(const std::string& strName) { m_strName = strName; }
    void SetCountInput(int nValue) override
    {
        m_nCount = nValue;
        ++m_nPushes;
    }
    int m_nCount = -1;
    int m_nPushes = 0;
};

void Link(CGLElement& a, CGLElement& b)
{
    a.AddNeighbour2(b.GetName(), &b);
    b.AddNeighbour2(a.GetName(), &a);
}

// Steps of dt until t seconds have been added.
void StepFor(CGLElement& e, double t, float fDt = 0.1f)
{
    for (int i = 0, n = static_cast<int>(t / fDt + 0.5); i < n; ++i)
        e.TransferStep(fDt, 0, nullptr);
}
} // namespace

TEST(CGLTimerCounter, CountsWholeSecondsAndStartsAgainAtTheResetCount)
{
    struct
    {
        int nPerSec, nReset;
        float fDt;
        double t;
        int nCount;
    } const aCases[] = {
        {10, -1, 0.1f, 2.7, 20}, // 2.7 s cut to 2 whole seconds
        {1, 5, 0.5f, 5.0, 5},    // reached, not yet restarted
        {1, 5, 0.5f, 5.5, 0},    // the step after: from 0 plus that step
        {1, 0, 0.5f, 3.0, 0},    // cleared every step
        {1, 0, 1.5f, 3.0, 1},    // one step of 1.5 s
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.t);
        CGLTimerCounter counter;
        counter.m_strName = "COUNTER";
        CCountedElement linked("ANIMATED");
        Link(counter, linked);
        counter.SetCountPerSec(c.nPerSec);
        counter.SetResetCount(c.nReset);
        StepFor(counter, c.t, c.fDt);
        EXPECT_EQ(counter.GetCount(), c.nCount);
        EXPECT_EQ(linked.m_nCount, c.nCount); // pushed through the count input
    }
    // Power off: nothing counted, nothing pushed; the run reset unlinks the others only.
    CGLTimerCounter counter;
    counter.m_strName = "COUNTER";
    CCountedElement linked("ANIMATED");
    Link(counter, linked);
    StepFor(counter, 2.0);
    counter.SetPowerValue(0);
    EXPECT_EQ(counter.TransferStep(1.0f, 0, nullptr), 0);
    EXPECT_EQ(linked.m_nPushes, 20);
    counter.SetPowerValue(1);
    counter.ResetForRun();
    EXPECT_TRUE(linked.GetNeighbourMap2().empty());
    EXPECT_EQ(counter.GetNeighbourMap2().size(), 1u);
    EXPECT_NEAR(counter.GetAccumulatedTime(), 2.0f, 1e-5f); // the time stays
    CTestDocServices doc;                                   // the copy is numbered by the model
    counter.m_pDocument = &doc;
    std::unique_ptr<CGLElement> pCopy(counter.Create());
    counter.m_pDocument = nullptr;
    EXPECT_EQ(pCopy->GetName(), "TIMER_COUNTER_00001");

    // An intelligent point takes the count as its counter 1.
    CGLTimerCounter pointCounter;
    pointCounter.m_strName = "COUNTER";
    pointCounter.SetCountPerSec(10);
    CGLIntelligentPoint point;
    point.m_strName = "POINT";
    Link(pointCounter, point);
    StepFor(pointCounter, 3.0, 0.5f);
    EXPECT_EQ(point.GetCounter(1), 30);
}

TEST(CGLTimerCounter, RecordDropsTheUnknownLinkAndLinksBackOnReading)
{
    CGLTimerCounter counter;
    counter.m_strName = "COUNTER";
    counter.SetCountPerSec(4);
    counter.SetResetCount(9);
    counter.SetAccumulatedTime(3.5f);
    CCountedElement unknown("UNKNOWN");
    counter.AddNeighbour2("UNKNOWN", &unknown);
    CArchive out;
    counter.Serialize(out);
    EXPECT_TRUE(counter.GetNeighbourMap2().empty());
    CGLTimerCounter copy;
    CArchive in(out.GetBuffer());
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(copy.GetCountPerSec(), 4);
    EXPECT_EQ(copy.GetResetCount(), 9);
    EXPECT_FLOAT_EQ(copy.GetAccumulatedTime(), 3.5f);

    // A linked element comes back under its name and links back to the counter.
    CArchive ar;
    CGLElement plain;
    plain.m_strName = "COUNTER"; // the name the counter is read back with
    plain.Serialize(ar);
    CGLElement linked;
    linked.m_strName = "ANIMATED";
    ar << static_cast<std::int32_t>(1) << static_cast<std::int32_t>(2)
       << static_cast<std::int32_t>(-1) << 1.0f << static_cast<std::int32_t>(1)
       << std::string("ANIMATED");
    ar.WriteObject(&linked);
    CGLTimerCounter read;
    read.m_strName = "COUNTER";
    CArchive in2(ar.GetBuffer());
    read.Serialize(in2);
    ASSERT_EQ(read.GetNeighbourMap2().size(), 1u);
    std::unique_ptr<CGLElement> pLinked(read.GetNeighbourMap2().begin()->second);
    EXPECT_EQ(pLinked->GetNeighbourMap2().count("COUNTER"), 1u);

    // The version word is skipped: a record holding another one reads the same fields.
    CArchive other;
    plain.Serialize(other);
    other << static_cast<std::int32_t>(2) << static_cast<std::int32_t>(7)
          << static_cast<std::int32_t>(40) << 2.5f << static_cast<std::int32_t>(0);
    CGLTimerCounter otherVersion;
    CArchive in3(other.GetBuffer());
    ASSERT_NO_THROW(otherVersion.Serialize(in3));
    EXPECT_EQ(in3.GetBytesLeft(), 0u);
    EXPECT_EQ(otherVersion.GetCountPerSec(), 7);
    EXPECT_EQ(otherVersion.GetResetCount(), 40);
    EXPECT_FLOAT_EQ(otherVersion.GetAccumulatedTime(), 2.5f);
}

TEST(CGLPositionMover, LaysItsNeighboursOutAlongTheOval)
{
    CGLPositionMover mover;
    mover.m_strName = "MOVER";
    mover.SetLocalX(100.0f);
    mover.m_fPositionY = 50.0f;
    std::vector<std::unique_ptr<CGLElement>> neighbours;
    for (const char* psz : {"A", "B", "C", "D"})
    {
        neighbours.push_back(std::make_unique<CGLElement>());
        neighbours.back()->m_strName = psz;
        neighbours.back()->m_fPositionZ = 3.0f;
        Link(mover, *neighbours.back());
    }
    EXPECT_EQ(mover.ResetForRun(), 1);
    EXPECT_FLOAT_EQ(mover.GetTrackOffset(), 0.025f);
    struct
    {
        float x, y, fRotation;
    } const aPlaces[] = {
        {-11.975f, 0.3f, 0.0f},
        {0.496239f, 0.3f, 0.0f},
        {12.0f - (24.967478f - 24.942478f), -0.3f, 180.0f},
        {12.0f - (37.438717f - 24.942478f), -0.3f, 180.0f},
    };
    for (std::size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const CGLElement& e = *neighbours[i];
        EXPECT_NEAR(e.GetLocalX() - 100.0f, aPlaces[i].x, 1e-3f);
        EXPECT_NEAR(e.m_fPositionY - 50.0f, aPlaces[i].y, 1e-3f);
        EXPECT_NEAR(e.m_fRotationZ, aPlaces[i].fRotation, 1e-3f);
        EXPECT_FLOAT_EQ(e.m_fPositionZ, 3.0f); // the height stays
    }
    float x = 0.0f, y = 0.0f, r = 0.0f;
    CGLPositionMover::PlaceOnTrack(24.4712f, x, y, r);
    EXPECT_NEAR(x, 12.3f, 1e-4f);
    EXPECT_NEAR(y, 0.0f, 1e-4f);
    EXPECT_NEAR(r, 90.0f, 0.01f);                      // 24.4712 is half way to four places
    CGLPositionMover::PlaceOnTrack(49.4137f, x, y, r); // half way round the second bend
    EXPECT_NEAR(x, -12.3f, 1e-4f);
    EXPECT_NEAR(r, 270.0f, 0.01f);
    for (auto& p : neighbours)
        p->DetachFromNeighbours2();
}

TEST(CGLPositionMover, MovesAndTurnsItsTargetsAtItsRates)
{
    CGLPositionMover mover;
    CGLElement target;
    mover.AddTarget(&target);
    mover.TransferStep(1.0f, 0, nullptr);
    EXPECT_EQ(target.GetLocalX(), 0.0f); // rates 0
    CMessageParam param;
    param.SetString("10");
    EXPECT_EQ(mover.SetValue("YRotincrement", param), 1);
    EXPECT_EQ(mover.SetValue("Nothing", param), 0);
    mover.SetXIncrement(0.5f);
    mover.SetZIncrement(-1.0f);
    StepFor(mover, 40.0, 0.5f);
    EXPECT_NEAR(target.m_fRotationZ, 40.0f, 1e-3f); // a full turn dropped
    EXPECT_NEAR(target.GetLocalX(), 20.0f, 1e-3f);
    EXPECT_NEAR(target.m_fPositionY, -40.0f, 1e-3f);
    target.m_fRotationX = -725.0f;
    mover.SetXRotIncrement(-1.0f);
    mover.TransferStep(1.0f, 0, nullptr);
    EXPECT_NEAR(target.m_fRotationX, -6.0f, 1e-3f); // whole turns dropped toward zero
    mover.SetPowerValue(0);
    EXPECT_EQ(mover.TransferStep(1.0f, 0, nullptr), 0);
    EXPECT_NEAR(target.GetLocalX(), 20.5f, 1e-3f);
    mover.SetCountInput(77);

    CArchive out;
    mover.Serialize(out);
    CGLPositionMover copy;
    CArchive in(out.GetBuffer());
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_FLOAT_EQ(copy.GetYRotIncrement(), 10.0f);
    EXPECT_FLOAT_EQ(copy.GetZIncrement(), -1.0f);
    EXPECT_EQ(copy.GetInputValue(), 77);
    std::unique_ptr<CGLElement> pTarget(copy.m_TargetList.empty() ? nullptr : copy.m_TargetList[0]);
}

// Placed by its command, a mover is a slim blue bar; linked with four elements of the model, the
// document's run reset lays them out along the oval around it in name order, the first at 0.025 m.
TEST(CGLPositionMover, PlacedAndLinkedItLaysItsNeighboursOutAtTheDocumentsRunReset)
{
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnCreationCommand(32960));
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 1u);
    auto* pMover = dynamic_cast<CGLPositionMover*>(doc.GetElements().front());
    ASSERT_NE(pMover, nullptr);
    EXPECT_EQ(pMover->GetName().rfind("POSITION_MOVER_", 0), 0u) << pMover->GetName();
    EXPECT_FLOAT_EQ(pMover->GetLength(), 1.0f);
    EXPECT_FLOAT_EQ(pMover->GetWidth(), 0.1f);
    EXPECT_FLOAT_EQ(pMover->GetHeight(), 0.1f);
    EXPECT_EQ(pMover->GetColor1R(), 0.0f);
    EXPECT_EQ(pMover->GetColor1G(), 0.6f);
    EXPECT_EQ(pMover->GetColor1B(), 1.0f);
    EXPECT_EQ(pMover->m_bPower, 1);
    EXPECT_FLOAT_EQ(pMover->GetTrackOffset(), 0.2f);
    EXPECT_EQ(pMover->HasProfileDefaults(), 0);
    pMover->SetLocalX(100.0f);
    pMover->m_fPositionY = 50.0f;
    for (const char* psz : {"D", "B", "C", "A"})
    {
        auto* p = new CGLElement;
        p->m_strName = psz;
        p->m_fPositionZ = 3.0f;
        p->SetDocument(&doc);
        doc.AddElement(p, true);
        Link(*pMover, *p);
    }
    doc.OnSimulationReset();
    EXPECT_FLOAT_EQ(pMover->GetTrackOffset(), 0.025f);
    struct
    {
        const char* pszName;
        float x, y, fRotation;
    } const aPlaces[] = {
        {"A", -11.975f, 0.3f, 0.0f},
        {"B", 0.496239f, 0.3f, 0.0f},
        {"C", 12.0f - (24.967478f - 24.942478f), -0.3f, 180.0f},
        {"D", 12.0f - (37.438717f - 24.942478f), -0.3f, 180.0f},
    };
    for (const auto& c : aPlaces)
    {
        SCOPED_TRACE(c.pszName);
        const CGLElement* p = doc.FindElementByName(c.pszName);
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->GetLocalX() - 100.0f, c.x, 1e-3f);
        EXPECT_NEAR(p->m_fPositionY - 50.0f, c.y, 1e-3f);
        EXPECT_NEAR(p->m_fRotationZ, c.fRotation, 1e-3f);
        EXPECT_FLOAT_EQ(p->m_fPositionZ, 3.0f);
    }
}

// Its open operation starts the active view's reference link mode, by which the elements it
// counts for are linked with it.
TEST(CGLTimerCounter, OpeningStartsTheReferenceLinkMode)
{
    struct CViewDoc : CTestDocServices
    {
        bool StartConnectionInActiveView(const std::string& strName) override
        {
            m_Started.push_back(strName);
            return true;
        }
        std::vector<std::string> m_Started;
    } doc;
    CGLTimerCounter counter;
    counter.m_pDocument = &doc;
    counter.OnDoubleClick();
    EXPECT_EQ(doc.m_Started, std::vector<std::string>{"ReferenceConnect"});
}

// A counter placed in a model and linked to an intelligent point counts the simulated time of
// the run: saved and opened again mid-run it goes on from the time it had, as the unsaved one
// does, and a run reset keeps that time (the count goes on from it).
TEST(CGLTimerCounter, ARunningModelCountsOnAfterSavingAndAfterARunReset)
{
    CScopedTestClock clock;
    for (const bool bReopen : {false, true})
    {
        SCOPED_TRACE(bReopen ? "opened again" : "running");
        CQoremuDoc doc;
        ASSERT_TRUE(doc.OnCreationCommand(32955));
        doc.ExecutePlacement();
        ASSERT_EQ(doc.GetElementCount(), 1u);
        auto* pCounter = dynamic_cast<CGLTimerCounter*>(doc.GetElements().front());
        ASSERT_NE(pCounter, nullptr);
        EXPECT_EQ(pCounter->GetCountPerSec(), 1);
        EXPECT_EQ(pCounter->GetResetCount(), -1);
        for (auto [fSize, fDefault] :
             {std::pair{pCounter->GetLength(), 1.0f}, std::pair{pCounter->GetWidth(), 0.1f},
              std::pair{pCounter->GetHeight(), 0.3f}, std::pair{pCounter->GetColor1G(), 0.5f}})
            EXPECT_FLOAT_EQ(fSize, fDefault);
        pCounter->SetCountPerSec(10);
        auto* pPoint = new CGLIntelligentPoint;
        pPoint->m_strName = "POINT";
        pPoint->m_nId = 900;
        pPoint->SetDocument(&doc);
        doc.AddElement(pPoint, true);
        Link(*pCounter, *pPoint);
        const std::string strCounter = pCounter->GetName();
        doc.SetFixedStep(0.1);
        doc.SetEndTime(0);
        doc.StartSimulation();
        const auto steps = [](CQoremuDoc& d, int n)
        {
            for (int i = 0; i < n; ++i)
                d.SimulationStep();
        };
        steps(doc, 27); // 2.7 s
        EXPECT_EQ(pPoint->GetCounter(1), 20);

        CQoremuDoc opened;
        std::string strError;
        CQoremuDoc* pRun = RunOnAsSavedOrNot(doc, opened, bReopen, strError);
        ASSERT_NE(pRun, nullptr) << strError;
        auto* pRunCounter = dynamic_cast<CGLTimerCounter*>(pRun->FindElementByName(strCounter));
        auto* pRunPoint = dynamic_cast<CGLIntelligentPoint*>(pRun->FindElementByName("POINT"));
        ASSERT_NE(pRunCounter, nullptr);
        ASSERT_NE(pRunPoint, nullptr);
        if (bReopen)
        {
            pRun->SetFixedStep(0.1);
            pRun->SetEndTime(0);
            pRun->StartSimulation();
        }
        steps(*pRun, 10); // 3.7 s
        EXPECT_EQ(pRunCounter->GetCount(), 30);
        EXPECT_EQ(pRunPoint->GetCounter(1), 30);

        pRun->OnSimulationReset();
        if (!pRun->IsRunning())
        {
            pRun->StartSimulation();
        }
        steps(*pRun, 5); // 4.2 s
        EXPECT_EQ(pRunCounter->GetCount(), 40);
        EXPECT_EQ(pRunPoint->GetCounter(1), 40) << "its own map keeps pushing";
    }
}

// A counter's record is read in the class's own schema only: a model whose counter record says
// another schema opens without the counter, with a warning that names that schema; the model as
// written opens whole with its counter.
TEST(CGLTimerCounter, AModelWhoseCounterRecordHasAnotherSchemaOpensWithoutIt)
{
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnCreationCommand(32955));
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 1u);
    CArchive out;
    doc.WriteModel(out);
    std::vector<std::uint8_t> bytes = out.GetBuffer();
    const std::string strClass = "CGLTimerCounter";
    const auto it = std::search(bytes.begin(), bytes.end(), strClass.begin(), strClass.end());
    ASSERT_NE(it, bytes.end());
    const auto nAt = static_cast<std::size_t>(it - bytes.begin());
    // The class tag: its mark, the schema and the name's length (16 bits each), the name.
    ASSERT_GE(nAt, 6u);
    EXPECT_EQ(bytes[nAt - 2], strClass.size());
    EXPECT_EQ(bytes[nAt - 4], 1u);
    for (const std::uint8_t nSchema : {1, 2})
    {
        SCOPED_TRACE(static_cast<int>(nSchema));
        bytes[nAt - 4] = nSchema;
        CScopedMessageRecorder messages;
        CQoremuDoc opened;
        std::string strError;
        CArchive in(bytes);
        ASSERT_TRUE(opened.ReadModel(in, &strError)) << strError;
        EXPECT_EQ(opened.IsPartlyRead(), nSchema != 1);
        EXPECT_EQ(opened.GetElementCount(), nSchema == 1 ? 1u : 0u);
        ASSERT_EQ(messages.GetCount(), nSchema == 1 ? 0u : 1u);
        if (nSchema != 1)
        {
            const std::string& strText = messages.GetMessages()[0].m_strText;
            EXPECT_NE(strText.find("schema 2"), std::string::npos) << strText;
        }
    }
}

// A new counter writes its section "TimerCounter" when the profile file is new (its size, then
// colour 1 as whole 0-255 parts) and the next one reads it back; its class list ends with its
// three settings, the second and third colours gone; its pages show no speed, barcode, form or
// second and third colours; its menu is submenu 2 of menu 460.
using TimerCounterDefaults = CTypeDefaultsFileTest;
TEST_F(TimerCounterDefaults, ANewCounterKeepsItsSectionPropertiesPagesAndMenu)
{
    {
        CGLTimerCounter first; // the file is new: the defaults are written
        EXPECT_EQ(FileLines(),
                  (std::vector<std::string>{"[TimerCounter]", "Length=1.000000", "Height=0.300000",
                                            "Width=0.100000", "Color_1_Red=204",
                                            "Color_1_Green=127", "Color_1_Blue=0"}));
    }
    WriteFile("[TimerCounter]\r\nLength=2.5\r\nHeight=0.4\r\nWidth=0.2\r\nColor_1_Red=0\r\n"
              "Color_1_Green=255\r\nColor_1_Blue=51\r\n");
    CGLTimerCounter counter;
    EXPECT_EQ((std::vector<float>{counter.GetLength(), counter.GetHeight(), counter.GetWidth()}),
              (std::vector<float>{2.5f, 0.4f, 0.2f}));
    EXPECT_NEAR(counter.GetColor1G(), 1.0f, 1e-6f);
    EXPECT_NEAR(counter.GetColor1B(), 0.2f, 1.0f / 255.0f);

    const std::vector<std::string> names = PropertyNames(counter);
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
              (std::vector<std::string>{"CountPerSec", "ResetCount", "AccumrationTime"}));
    std::vector<std::string> kinds;
    for (CGLElementParamProperty* p : GetClassProperties(&counter))
        if (p->GetName() == "CountPerSec" || p->GetName() == "ResetCount" ||
            p->GetName() == "AccumrationTime")
            kinds.emplace_back(PropertyKindName(p));
    EXPECT_EQ(kinds, (std::vector<std::string>{"int", "int", "float"}));
    for (const char* psz : {"Color2R", "Color2G", "Color2B", "Color3R", "Color3G", "Color3B"})
        EXPECT_EQ(std::find(names.begin(), names.end(), psz), names.end()) << psz;
    CPropertyList standard;
    counter.GetStandardProperties(standard);
    EXPECT_GE(standard.Find("Color1"), 0);
    for (const char* psz : {"Speed", "BarCode", "Form", "Color2", "Color3"})
        EXPECT_EQ(standard.Find(psz), -1) << psz;

    CScopedMenuRecorder menus;
    counter.ShowContextMenu();
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    EXPECT_EQ(menus.GetTracked()[0].m_pMenu->GetSource().m_nMenuId, 460u);
    EXPECT_EQ(menus.GetTracked()[0].m_pMenu->GetSource().m_nPosition, 2);
}
