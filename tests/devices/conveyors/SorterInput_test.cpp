#include "ConveyerTestKit.h"
#include "CurveTestKit.h"
#include "devices/conveyors/GLCompactSorter.h"
#include "devices/conveyors/GLCurveCompactSorter.h"
#include "devices/conveyors/GLSorterInputSection.h"
#include "devices/loads/GLTray.h"
#include "elements/ElementMenu.h"
#include "platform/Archive.h"
#include "workers/GLInstructionListMan.h"
#include "workers/walking/GLMan.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// A closed loop of two slow sections with an inlet at 1.0 on the first, fed by a conveyor.
struct CInletLoop
{
    CInletLoop()
    {
        for (CGLCompactSorter*& p : aSections)
        {
            p = model.Add(new CGLCompactSorter);
            p->m_pDocument = &model.m_doc;
            p->SetLength(4.0f);
            p->SetConveyerSpeed(0.2f);
        }
        CConveyerModel::Link(aSections[0], aSections[1]);
        CConveyerModel::Link(aSections[1], aSections[0]);
        pInlet = model.Add(new CGLSorterInputSection(1.0f, 0.0f, 0.0f, "CMPCT_INPUT_00001", 0,
                                                     &model.m_doc, aSections[0]));
        pInlet->SetInputMode(CGLSorterInputSection::MODE_CONVEYORS);
        aSections[0]->AttachInputSection(pInlet);
        pFeeder = model.AddConveyer("FEED", 1.0f, 0.5f);
        CConveyerModel::Link(pFeeder, pInlet);
    }
    CGLTray* AddTray(float x)
    {
        auto* p = model.Add(new CGLTray(0.0f, 0.0f, 0.0f, "Tray_1", 0, &model.m_doc, nullptr));
        p->m_fLength = 0.8f;
        aSections[0]->PlaceTray(p, x);
        return p;
    }
    CConveyerModel model{0.05};
    CGLCompactSorter* aSections[2] = {};
    CGLSorterInputSection* pInlet = nullptr;
    CGLConveyer* pFeeder = nullptr;
};
} // namespace

TEST(CGLSorterInputSection, AConveyorLoadWaitsForAnEmptyTrayAndRidesOnIt)
{
    CInletLoop loop;
    CTestLoad* pLoad = loop.model.AddLoad("B", 0.4f);
    pLoad->m_fWidth = 0.2f;
    ASSERT_EQ(loop.pFeeder->AddBox(pLoad), 1);
    loop.model.Step(60); // 3 s: the load stands at the conveyor's end, no tray anywhere
    ASSERT_EQ(pLoad->GetParentDevice(), loop.pFeeder);
    EXPECT_FLOAT_EQ(loop.pInlet->GetFreeRoom(loop.pFeeder, pLoad), 0.2f); // half the length
    EXPECT_EQ(loop.pInlet->AddBox(pLoad), 0);
    EXPECT_EQ(loop.pInlet->GetFreeRoom(nullptr, pLoad), 0.0f);

    // A loaded tray passing is no receiver; the empty one behind it takes the load in the
    // window before the inlet.
    CGLTray* pBusy = loop.AddTray(0.9f);
    CTestLoad* pOther = loop.model.AddLoad("OTHER");
    ASSERT_EQ(pBusy->AddBox(pOther), 1);
    CGLTray* pFree = loop.AddTray(0.3f);
    loop.model.Step(60);
    EXPECT_EQ(pLoad->GetParentDevice(), pFree);
    EXPECT_EQ(pFree->GetHeldObject1(), pLoad);
    EXPECT_EQ(loop.pInlet->GetHeldObject1(), nullptr);

    // The receiver is forgotten when its tray goes, in the model and in a read record.
    ASSERT_EQ(loop.pInlet->GetReceiver(), pFree);
    loop.model.m_doc.RemoveElement(pFree, 1);
    EXPECT_EQ(loop.pInlet->GetReceiver(), nullptr);
}

// A conveyor-fed inlet takes an empty tray only while the load, pushed across at the putting
// speed, still lands on it: with the inlet's 0.4 m, a 0.8 m tray and a 0.2 m wide load the tray
// must be past 1.0 - 0.32 and short of 1.0 + 0.32 - 0.2 m/s x (0.2 / 0.58) s, about 1.251.
// Outside that window the feeder is answered the half length it waits with.
TEST(CGLSorterInputSection, AConveyorFedInletTakesOnlyATrayInItsPushWindow)
{
    CInletLoop loop;
    ASSERT_NEAR(loop.pInlet->GetLength(), 0.4f, 1e-5f);
    CTestLoad* pLoad = loop.model.AddLoad("B", 0.4f);
    pLoad->m_fWidth = 0.2f;
    ASSERT_EQ(loop.pFeeder->AddBox(pLoad), 1);
    loop.model.Step(60); // at the conveyor's end
    ASSERT_EQ(pLoad->GetParentDevice(), loop.pFeeder);
    CGLTray* pTray = loop.AddTray(0.0f);
    for (const auto& [x, bTaken] : {std::pair{0.67f, false}, std::pair{0.69f, true},
                                    std::pair{1.24f, true}, std::pair{1.26f, false}})
    {
        SCOPED_TRACE(x);
        pTray->SetPositionXY(x, 0.0f);
        EXPECT_FLOAT_EQ(loop.pInlet->GetFreeRoom(loop.pFeeder, pLoad), bTaken ? 1.4f : 0.2f);
    }
    // Two empty trays in the window: the one furthest along takes the load.
    pTray->SetPositionXY(1.1f, 0.0f);
    CGLTray* pSecond = loop.AddTray(0.8f);
    EXPECT_FLOAT_EQ(loop.pInlet->GetFreeRoom(loop.pFeeder, pLoad), 1.4f);
    ASSERT_EQ(loop.pInlet->AddBox(pLoad), 1);
    EXPECT_EQ(pTray->GetHeldObject1(), pLoad);
    EXPECT_EQ(pSecond->GetHeldObject1(), nullptr);
}

TEST(CGLSorterInputSection, WorkerInletsAndInletsOffASorterGiveNoRoom)
{
    CInletLoop loop;
    CGLTray* pTray = loop.AddTray(1.0f);
    CTestLoad* pLoad = loop.model.AddLoad("B");
    loop.pInlet->SetInputMode(CGLSorterInputSection::MODE_WORKERS);
    CGLInstructionListMan worker;
    EXPECT_EQ(loop.pInlet->GetFreeRoom(&worker, pLoad), 0.0f);
    EXPECT_EQ(loop.pInlet->GetFreeRoom(loop.pFeeder, pLoad), 0.0f);
    EXPECT_EQ(loop.pInlet->AddBox(pLoad), 0);
    loop.pInlet->SetInputMode(7);
    EXPECT_EQ(loop.pInlet->GetFreeRoom(loop.pFeeder, pLoad), 0.0f);
    // The tray search of worker inlets: any empty tray within the inlet's reach.
    loop.pInlet->SetInputMode(CGLSorterInputSection::MODE_WORKERS);
    EXPECT_EQ(loop.aSections[0]->FindTrayForInlet(loop.pInlet, pLoad), pTray);
    pTray->SetPositionXY(2.0f, 0.0f);
    EXPECT_EQ(loop.aSections[0]->FindTrayForInlet(loop.pInlet, pLoad), nullptr);

    // The inlet's popup is the input sections' one: submenu 4 of menu 459.
    CScopedMenuRecorder recorder;
    loop.pInlet->ShowContextMenu();
    ASSERT_EQ(recorder.GetTracked().size(), 1u);
    EXPECT_EQ(recorder.GetTracked()[0].m_pMenu->GetItemCount(),
              LoadElementMenu(459)->GetSubMenu(4)->GetItemCount());
}

// An inlet serves a straight section and a left or right curve; on a vertical section or a
// climbing or falling curve it gives no room, even with an empty tray before it.
TEST(CGLSorterInputSection, OnlyLevelSectionsTakeLoadsAtAnInlet)
{
    struct
    {
        const CRuntimeClass* pClass;
        bool bRoom;
    } const aCases[] = {
        {RUNTIME_CLASS(CGLCompactSorter), true},
        {RUNTIME_CLASS(CGLLeftCurveCompactSorter), true},
        {RUNTIME_CLASS(CGLRightCurveCompactSorter), true},
        {RUNTIME_CLASS(CGLUpCurveCompactSorter), false},
        {RUNTIME_CLASS(CGLDownCurveCompactSorter), false},
        {RUNTIME_CLASS(CGLVerticalCompactSorter), false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pClass->m_lpszClassName);
        CConveyerModel model{0.05};
        auto* pSection = model.Add(static_cast<CGLCompactSorter*>(c.pClass->CreateObject()));
        pSection->m_pDocument = &model.m_doc;
        pSection->SetLength(4.0f);
        pSection->SetConveyerSpeed(0.0f); // the tray stands before the inlet
        auto* pInlet = model.Add(new CGLSorterInputSection(1.0f, 0.0f, 0.0f, "CMPCT_INPUT_00001", 0,
                                                           &model.m_doc, pSection));
        pInlet->SetInputMode(CGLSorterInputSection::MODE_CONVEYORS);
        pSection->AttachInputSection(pInlet);
        auto* pTray = model.Add(new CGLTray(0.0f, 0.0f, 0.0f, "Tray_1", 0, &model.m_doc, nullptr));
        pTray->m_fLength = 0.8f;
        ASSERT_EQ(pSection->PlaceTray(pTray, 1.0f), 1);
        CGLConveyer* pFeeder = model.AddConveyer("FEED", 1.0f, 0.5f);
        CConveyerModel::Link(pFeeder, pInlet);
        CTestLoad* pLoad = model.AddLoad("B", 0.4f);
        pLoad->m_fWidth = 0.2f;
        ASSERT_EQ(pFeeder->AddBox(pLoad), 1);
        pLoad->SetLocalX(0.8f); // at the conveyor's end
        EXPECT_EQ(pInlet->GetFreeRoom(pFeeder, pLoad) > 1.0f, c.bRoom);
    }
}

TEST(CGLSorterInputSection, AWorkerInletTakesFromACarryingFigureAtItsCourseEnd)
{
    CInletLoop loop;
    CGLTray* pTray = loop.AddTray(1.0f);
    CTestLoad* pLoad = loop.model.AddLoad("B");
    loop.pInlet->SetInputMode(CGLSorterInputSection::MODE_WORKERS);
    CGLMan man;
    ASSERT_EQ(man.AddBox(pLoad), 1);
    EXPECT_EQ(loop.pInlet->GetFreeRoom(&man, pLoad), 0.0f); // still on its way
    for (int i = 0; i < 25 && man.GetState() != CGLMan::STATE_HANDING_OVER; ++i)
        man.TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(man.GetState(), CGLMan::STATE_HANDING_OVER);
    EXPECT_GT(loop.pInlet->GetFreeRoom(&man, pLoad), 0.0f);
    // Linked to the inlet, the figure puts its load down there: onto the tray, not the inlet.
    man.m_pNextDevice = loop.pInlet;
    man.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(pLoad->GetParentDevice(), pTray);
    EXPECT_EQ(pTray->GetHeldObject1(), pLoad);
    EXPECT_EQ(loop.pInlet->GetHeldObject1(), nullptr);
    EXPECT_EQ(man.GetState(), CGLMan::STATE_WALKING_BACK);
    man.m_pNextDevice = nullptr;
}

TEST(CGLSorterInputSection, RecordKeepsModeAndAngle)
{
    CInletLoop loop;
    loop.pInlet->SetInputAngle(45.0f);
    const std::vector<std::uint8_t> aBytes = StoreRecord(*loop.pInlet);
    CGLSorterInputSection copy;
    EXPECT_EQ(LoadRecord(copy, aBytes, true), 0u);
    EXPECT_EQ(copy.GetInputMode(), CGLSorterInputSection::MODE_CONVEYORS);
    EXPECT_FLOAT_EQ(copy.GetInputAngle(), 45.0f);
    EXPECT_EQ(copy.GetReceiver(), nullptr);
    EXPECT_FLOAT_EQ(copy.GetSorterOffset(), 1.0f);
}

// A conveyor-fed inlet's Length is the long edge of its wedge, Width / sin(InputAngle), whatever
// length it was given; a worker-fed inlet keeps the length it is given. The sorter's tray window
// for the inlet reads that Length.
TEST(CGLSorterInputSection, AConveyorFedInletIsAsLongAsItsWedgesLongEdge)
{
    struct SCase
    {
        const char* pszCase;
        int nMode;
        float fWidth, fAngle, fLength;
    };
    const SCase cases[] = {
        {"default angle 30", CGLSorterInputSection::MODE_CONVEYORS, 0.2f, 30.0f, 0.4f},
        {"square to the line", CGLSorterInputSection::MODE_CONVEYORS, 0.2f, 90.0f, 0.2f},
        {"wider", CGLSorterInputSection::MODE_CONVEYORS, 0.3f, 30.0f, 0.6f},
        {"worker-fed", CGLSorterInputSection::MODE_WORKERS, 0.3f, 30.0f, 0.5f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszCase);
        CGLSorterInputSection inlet;
        inlet.SetInputMode(c.nMode);
        inlet.SetWidth(c.fWidth);
        inlet.SetInputAngle(c.fAngle);
        inlet.SetLength(0.5f);
        EXPECT_NEAR(inlet.GetLength(), c.fLength, 1e-5f);
        // Read back from its record, it is as long again.
        CGLSorterInputSection copy;
        EXPECT_EQ(LoadRecord(copy, StoreRecord(inlet), true), 0u);
        EXPECT_NEAR(copy.GetLength(), c.fLength, 1e-5f);
    }
}

// A feeder's link line and a walking figure meet the inlet at the end of what it draws: -h along
// the line, h being half its length from workers and cos(angle) x Length / 2 from conveyors.
TEST(CGLSorterInputSection, ItsEntryEndIsTheDrawnEnd)
{
    struct
    {
        int nMode;
        float fEntryX;
    } const cases[] = {
        {CGLSorterInputSection::MODE_WORKERS, -0.1f},
        {CGLSorterInputSection::MODE_CONVEYORS, -0.17320508f}, // cos 30 x 0.4 / 2
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nMode);
        CGLSorterInputSection inlet;
        inlet.SetInputMode(c.nMode);
        inlet.SetPosition(3.0f, 0.0f, 1.0f);
        float x = 0.0f, h = 0.0f, y = 0.0f;
        ASSERT_EQ(inlet.GetEndPosition(0, &x, &h, &y), 1);
        EXPECT_NEAR(x, 3.0f + c.fEntryX, 1e-5f);
        EXPECT_NEAR(h, 0.2f, 1e-5f);
        EXPECT_NEAR(y, 1.0f, 1e-5f);
        EXPECT_EQ(inlet.GetPosition(0, &x, &h, &y), 0); // no outlet of its own
        inlet.GetLabelPosition(&x, &h, &y);             // its centre point
        EXPECT_NEAR(x, 3.0f - c.fEntryX / 2.0f, 1e-5f);
        EXPECT_NEAR(h, 0.0f, 1e-5f);
        EXPECT_NEAR(y, 1.1f, 1e-5f);
    }
    // Initialised again, it is no longer marked active.
    CGLSorterInputSection inlet;
    inlet.SetPlacedDevice(1);
    inlet.InitializeElement();
    EXPECT_EQ(inlet.IsPlacedDevice(), 0);
}

// A conveyor-fed inlet given an angle of 0 meets the line at the global tolerance instead, keeps
// that angle and stays finite; a worker-fed inlet has no wedge and keeps the angle it is given.
TEST(CGLSorterInputSection, AConveyorFedInletOfNoAngleTakesTheTolerance)
{
    struct
    {
        int nMode;
        float fAngle, fKept;
    } const cases[] = {
        {CGLSorterInputSection::MODE_CONVEYORS, 0.0f, 0.0001f},
        {CGLSorterInputSection::MODE_CONVEYORS, -0.00005f, 0.0001f},
        {CGLSorterInputSection::MODE_CONVEYORS, 45.0f, 45.0f},
        {CGLSorterInputSection::MODE_WORKERS, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.nMode << " " << c.fAngle);
        CInletLoop loop;
        loop.pInlet->SetInputMode(c.nMode);
        loop.pInlet->SetInputAngle(c.fAngle);
        CMessageParam param;
        ASSERT_EQ(loop.pInlet->GetValue("InputAngle", param), 1);
        EXPECT_FLOAT_EQ(static_cast<float>(param.GetDouble()), c.fKept);
        float x = 0.0f, h = 0.0f, y = 0.0f;
        ASSERT_EQ(loop.pInlet->GetEndPosition(0, &x, &h, &y), 1);
        EXPECT_TRUE(std::isfinite(x));
        EXPECT_TRUE(std::isfinite(loop.pInlet->GetLength()));
        // Read back from its record, it keeps the angle.
        CGLSorterInputSection copy;
        EXPECT_EQ(LoadRecord(copy, StoreRecord(*loop.pInlet), true), 0u);
        EXPECT_FLOAT_EQ(copy.GetInputAngle(), c.fKept);
    }
}

// An unpowered inlet, and one whose parent is no sorter, give no room and take no load, even
// with an empty tray before it.
TEST(CGLSorterInputSection, AnUnpoweredInletOrOneOffASorterGivesNoRoom)
{
    for (const bool bPowered : {true, false})
    {
        SCOPED_TRACE(bPowered);
        CInletLoop loop;
        loop.AddTray(1.0f);
        CTestLoad* pLoad = loop.model.AddLoad("B", 0.4f);
        pLoad->m_fWidth = 0.2f;
        ASSERT_EQ(loop.pFeeder->AddBox(pLoad), 1);
        pLoad->SetLocalX(0.8f); // at the conveyor's end
        EXPECT_GT(loop.pInlet->GetFreeRoom(loop.pFeeder, pLoad), 0.0f);
        loop.pInlet->SetPower(bPowered ? 1 : 0);
        if (bPowered)
            loop.pInlet->m_pParentDevice = loop.pFeeder; // no sorter
        EXPECT_EQ(loop.pInlet->GetFreeRoom(loop.pFeeder, pLoad), 0.0f);
        if (!bPowered)
        {
            EXPECT_EQ(loop.pInlet->AddBox(pLoad), 0);
        }
        EXPECT_EQ(pLoad->GetParentDevice(), loop.pFeeder);
    }
}

// Saved while a load is on its way along the feeding conveyor and trays circle, the model runs
// on as the unsaved one does: each load boards the same tray at the same step.
TEST(CGLSorterInputSection, SavedMidRunTheInletFillsTheTraysAsTheUnsavedOneDoes)
{
    CInletLoop loop;
    std::vector<std::string> names;
    for (float x : {3.6f, 2.2f, 0.4f})
    {
        auto* pTray =
            loop.model.Add(new CGLTray(0.0f, 0.0f, 0.0f, "Tray_" + std::to_string(names.size() + 1),
                                       0, &loop.model.m_doc, nullptr));
        pTray->m_fLength = 0.8f;
        ASSERT_EQ(loop.aSections[0]->PlaceTray(pTray, x), 1);
        names.push_back(pTray->GetName());
    }
    for (const char* pszName : {"B1", "B2"})
    {
        CTestLoad* pLoad = loop.model.AddLoad(pszName, 0.4f);
        pLoad->m_fWidth = 0.2f;
        ASSERT_EQ(loop.pFeeder->AddBox(pLoad), 1);
        names.push_back(pszName);
        loop.model.Step(20); // 1 s: the next load fits behind
    }
    ASSERT_EQ(loop.model.m_doc.FindElementByName("B2")->GetParentDevice(), loop.pFeeder);

    CQoremuDoc again;
    std::string strError;
    ASSERT_TRUE(loop.model.ReadBackRunning(again, strError)) << strError;
    again.StartSimulation();
    auto where = [&names](CQoremuDoc& doc)
    {
        std::vector<std::pair<std::string, float>> at;
        for (const std::string& strName : names)
        {
            CGLElement* p = doc.FindElementByName(strName);
            CGLElement* pParent = p != nullptr ? p->GetParentDevice() : nullptr;
            at.emplace_back(pParent != nullptr ? pParent->GetName() : "",
                            p != nullptr ? p->GetLocalX() : -1.0f);
        }
        return at;
    };
    for (int i = 0; i < 1000 && !::testing::Test::HasFailure(); ++i)
    {
        SCOPED_TRACE(i);
        loop.model.m_doc.SimulationStep();
        again.SimulationStep();
        const auto a = where(loop.model.m_doc), b = where(again);
        for (std::size_t n = 0; n < names.size(); ++n)
        {
            EXPECT_EQ(a[n].first, b[n].first) << names[n];
            EXPECT_NEAR(a[n].second, b[n].second, 1e-5f) << names[n];
        }
    }
    // Both loads rode off on trays.
    for (const char* pszName : {"B1", "B2"})
        EXPECT_EQ(again.FindElementByName(pszName)->GetParentDevice()->GetName().rfind("Tray_", 0),
                  0u)
            << pszName;
    again.CloseDocument();
}

// An inlet added to the selected section by its command starts small and blue, square to the
// section, with a cycle time and speed of 2, fed by workers, with a 30-degree wedge angle for a
// later conveyor feed and no tray chosen yet.
TEST(CGLSorterInputSection, AnAddedInletStartsWithItsOwnSettings)
{
    CTempProfile profile; // no type defaults of an earlier test
    CConveyerModel model;
    auto* pSection = model.Add(new CGLCompactSorter);
    pSection->m_pDocument = &model.m_doc;
    model.m_doc.SelectElement(pSection);
    ASSERT_TRUE(model.m_doc.OnCreationCommand(33219));
    CGLSorterInputSection* pInlet = nullptr;
    for (CGLElement* p : model.m_doc.GetElements())
        if (auto* pFound = dynamic_cast<CGLSorterInputSection*>(p))
            pInlet = pFound;
    ASSERT_NE(pInlet, nullptr);
    const CGLSorterInputSection& inlet = *pInlet;
    EXPECT_EQ(inlet.GetParentDevice(), pSection);
    const std::vector<std::pair<const char*, float>> values = {
        {"RotationX", inlet.m_fRotationX},   {"RotationZ", inlet.m_fRotationZ},
        {"RotationY", inlet.m_fRotationY},   {"Length", inlet.m_fLength},
        {"Width", inlet.m_fWidth},           {"Height", inlet.m_fHeight},
        {"cycle time", inlet.m_fCycleTime},  {"Speed", inlet.m_fSpeed},
        {"elapsed", inlet.GetElapsedTime()}, {"InputAngle", inlet.GetInputAngle()},
    };
    const std::vector<float> want = {0.0f, 0.0f, 0.0f, 0.2f, 0.2f, 0.2f, 2.0f, 2.0f, 0.0f, 30.0f};
    ASSERT_EQ(values.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_FLOAT_EQ(values[i].second, want[i]) << values[i].first;
    EXPECT_NEAR(inlet.m_fColor1R, 0.4f, 0.5f / 255.0f);
    EXPECT_NEAR(inlet.m_fColor1G, 0.4f, 0.5f / 255.0f);
    EXPECT_NEAR(inlet.m_fColor1B, 0.9f, 0.5f / 255.0f);
    EXPECT_EQ(inlet.GetInputMode(), CGLSorterInputSection::MODE_WORKERS);
    EXPECT_EQ(inlet.GetReceiver(), nullptr);
}
