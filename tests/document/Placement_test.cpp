#include "../support/TestElements.h"
#include "document/CreationTable.h"
#include "document/QoremuDoc.h"
#include "document/UndoManager.h"
#include "dxf/DXFDataEntry.h"
#include "elements/GL3DSGraphic.h"
#include "platform/Messages.h"
#include "tests/support/ServerFrame.h"
#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <utility>

namespace
{
// A view host whose mouse stands at a given floor-plane point.
class CMouseHost : public CRecordingViewHost
{
public:
    bool GetMouseFloorPoint(double& x, double& y) override
    {
        x = m_dX;
        y = m_dY;
        return true;
    }
    bool GetImportReference(double& x, double& z, double& y) override
    {
        x = 10.0;
        z = 0.0;
        y = 20.0;
        return true;
    }
    int GetActiveViewFloor() const override { return m_nFloor; }
    double m_dX = 0.0, m_dY = 0.0;
    int m_nFloor = -1; // no active view
};

std::string Prefix(const std::string& strName)
{
    return strName.substr(0, strName.find_last_not_of("0123456789") + 1);
}
} // namespace

TEST(Placement, EveryRowArmsItsClassAndRegisteredClassesCreateOneUndoStep)
{
    CScopedMessageRecorder messages;
    int nCreated = 0;
    for (const SCreationRow& row : GetCreationTable())
    {
        SCOPED_TRACE(row.m_nCommand);
        CQoremuDoc doc;
        ASSERT_TRUE(doc.OnCreationCommand(row.m_nCommand));
        EXPECT_EQ(doc.GetPlaceClass(), row.m_pszClass);
        EXPECT_EQ(doc.GetPlacePrefix(), row.m_pszPrefix);
        doc.ExecutePlacement();
        EXPECT_FALSE(doc.IsPlacing());
        const bool bRegistered = CRuntimeRegistry::Global().Find(row.m_pszClass) != nullptr;
        if (!bRegistered)
        {
            EXPECT_EQ(doc.GetElementCount(), 0u);
            EXPECT_FALSE(doc.CanUndo());
            continue;
        }
        ++nCreated;
        ASSERT_GE(doc.GetElementCount(), 1u);
        CGLElement* p = doc.GetElements().front();
        EXPECT_STREQ(p->GetRuntimeClass()->m_lpszClassName, row.m_pszClass);
        EXPECT_EQ(Prefix(p->GetName()), row.m_pszPrefix);
        EXPECT_EQ(doc.GetUndoManager()->GetUndoList().size(), 1u);
    }
    EXPECT_GT(nCreated, 0);
    // Prefixes are taken exactly as models carry them.
    EXPECT_STREQ(FindCreationRow(33652)->m_pszPrefix, "TaskMaster_");
    EXPECT_STREQ(FindCreationRow(33675)->m_pszPrefix, "IN_OUT_COUNT_MGR");
    EXPECT_STREQ(FindCreationRow(33131)->m_pszPrefix, "PALLET_OF_BARA_SOUECE_");
}

// The unloading truck placed by its command carries the bar code its placing gives it.
TEST(Placement, APlacedUnloadingTruckCarriesItsBarCode)
{
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnCreationCommand(33261));
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 1u);
    CGLElement* p = doc.GetElements().front();
    EXPECT_STREQ(p->GetRuntimeClass()->m_lpszClassName, "CGLNykaTrack");
    EXPECT_EQ(Prefix(p->GetName()), "TRACK_");
    EXPECT_EQ(p->GetBarCode(), "barcode001");
}

// The tool tip of each creation command; commands without one, and other commands, give "".
TEST(Placement, CreationCommandsCarryTheirToolTips)
{
    const struct
    {
        unsigned nCommand;
        const char* pszLabel;
    } kCases[] = {
        {32771, "立方体"}, {32821, "部件消灭器"}, {33262, "暂存区"},
        {33229, ""},       {32777, ""},           {0, ""},
    };
    for (const auto& c : kCases)
        EXPECT_STREQ(CreationLabel(c.nCommand), c.pszLabel) << c.nCommand;
    int nLabelled = 0;
    for (const SCreationRow& row : GetCreationTable())
    {
        ASSERT_NE(row.m_pszLabel, nullptr) << row.m_nCommand;
        nLabelled += *row.m_pszLabel != '\0' ? 1 : 0;
    }
    EXPECT_GT(nLabelled, 100);
}

// The placement commands of the plain solids say in the status bar what the solid stands for,
// and their tool tip names it: the prompt, a line break, the tool tip.
TEST(Placement, SolidPlacementCommandsCarryTheirPromptsAndToolTips)
{
    const struct
    {
        unsigned nCommand;
        const char* pszText;
    } kCases[] = {
        {32771, "表示墙或柱子的立方体   注)点击“可选择立方体”按钮后才可以选择立方体\n立方体"},
        {32774, "表示障碍物的球    参)在属性里可改变球的大小、颜色等\n球"},
        {33205, "表示障碍物等的圆锥\n圆锥"},
        {33206, "表示柱子等的圆柱\n圆柱"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(LoadResourceString(c.nCommand), c.pszText) << c.nCommand;
}

TEST(Placement, TheLastArmedCommandPlacesOnceAtTheClampedPoint)
{
    CQoremuDoc doc;
    CMouseHost host;
    doc.SetViewHost(&host);
    doc.SetCurrentFloor(1);
    host.m_dX = 1000.0;
    host.m_dY = -1000.0;
    doc.OnCreationCommand(32780);
    doc.OnCreationCommand(32821);
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 1u);
    CGLElement* p = doc.GetElements().front();
    EXPECT_STREQ(p->GetRuntimeClass()->m_lpszClassName, "CGLPartSink");
    EXPECT_EQ(Prefix(p->GetName()), "PART_SINK_");
    EXPECT_FLOAT_EQ(p->GetPositionX(), 25.0f); // the edge of the 50 m floor
    EXPECT_FLOAT_EQ(p->GetPositionY(), -25.0f);
    EXPECT_FLOAT_EQ(p->GetPositionZ(), 3.0f); // the floor's elevation
    doc.ExecutePlacement();                   // the next click creates nothing
    EXPECT_EQ(doc.GetElementCount(), 1u);

    doc.OnCreationCommand(32821);
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 2u);
    EXPECT_NE(doc.GetElements().back()->GetName(), p->GetName());

    // The clicked view shows the ground floor while the document's current floor is floor 1.
    host.m_nFloor = 0;
    doc.OnCreationCommand(32821);
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 3u);
    EXPECT_FLOAT_EQ(doc.GetElements().back()->GetPositionZ(),
                    static_cast<float>(doc.GetFloorElevation(0)));
    EXPECT_NE(doc.GetFloorElevation(0), doc.GetFloorElevation(1));
    doc.SetViewHost(nullptr);
}

// The commands of kinds this program does not place arm a placement whose click only disarms it:
// what was armed before is not placed, and the click after it places nothing either.
TEST(Placement, PlaceNothingCommandsReplaceTheArmedKindAndTheirClickCreatesNothing)
{
    CScopedMessageRecorder messages;
    for (unsigned n : {32991u, 33153u, 33187u, 33321u, 33689u, 33693u, 33694u, 33703u})
    {
        SCOPED_TRACE(n);
        CQoremuDoc doc;
        ASSERT_TRUE(doc.OnCreationCommand(32780)); // a straight conveyor armed first
        ASSERT_TRUE(doc.OnCreationCommand(n));
        EXPECT_TRUE(doc.IsPlacing());
        doc.ExecutePlacement();
        EXPECT_FALSE(doc.IsPlacing());
        doc.ExecutePlacement();
        EXPECT_EQ(doc.GetElementCount(), 0u);
        EXPECT_FALSE(doc.CanUndo());
    }
    EXPECT_EQ(messages.GetCount(), 0u);
}

// Kinds that share a name prefix still get names of their own: the number goes on counting.
TEST(Placement, KindsSharingAPrefixGetDifferentNumbers)
{
    const struct
    {
        unsigned nFirst, nSecond;
        const char* pszPrefix;
    } aCases[] = {
        {32846, 32862, "CARTRACK_BASE_"},
        {32822, 32831, "DECISION_POINT_CONVEYER_"},
        {33076, 33174, "ELEVATOR_"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszPrefix);
        CQoremuDoc doc;
        for (unsigned n : {c.nFirst, c.nSecond})
        {
            ASSERT_TRUE(doc.OnCreationCommand(n));
            doc.ExecutePlacement();
        }
        ASSERT_EQ(doc.GetElementCount(), 2u);
        const std::string strFirst = doc.GetElements().front()->GetName();
        const std::string strSecond = doc.GetElements().back()->GetName();
        EXPECT_EQ(Prefix(strFirst), c.pszPrefix);
        EXPECT_EQ(Prefix(strSecond), c.pszPrefix);
        EXPECT_NE(strFirst, strSecond);
    }
}

TEST(Placement, MessagesAndMeshImportOffsets)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    for (unsigned n : {32907u, 33656u})
    {
        EXPECT_TRUE(doc.OnCreationCommand(n));
        EXPECT_FALSE(doc.IsPlacing());
    }
    ASSERT_EQ(messages.GetCount(), 2u);
    for (const SRecordedMessage& m : messages.GetMessages())
    {
        EXPECT_EQ(m.m_strText, "不支持此设备。");
        EXPECT_EQ(m.m_nType, static_cast<unsigned>(MB_OK));
    }

    doc.OnCreationCommand(33626);
    doc.ExecutePlacement();
    doc.ExecutePlacement();
    ASSERT_EQ(messages.GetCount(), 3u); // once, and disarmed
    EXPECT_EQ(messages.GetMessages()[2].m_strText, "该设备在当前版本里不能使用。");
    EXPECT_EQ(doc.GetElementCount(), 0u);

    CMouseHost host;
    doc.SetViewHost(&host);
    std::vector<float> aOffsets;
    for (int i = 0; i < 20; ++i)
    {
        doc.OnCreationCommand(33019);
        CGLElement* p = doc.GetElements().back();
        aOffsets.push_back(p->GetPositionX() - 10.0f);
        EXPECT_NEAR(p->GetPositionY() - 20.0f, aOffsets.back(), 1e-5);
    }
    doc.SetViewHost(nullptr);
    EXPECT_NEAR(aOffsets[0], 0.1f, 1e-5);
    EXPECT_NEAR(aOffsets[1], 0.2f, 1e-5);
    EXPECT_NEAR(aOffsets[2], 0.3f, 1e-5);
    EXPECT_NEAR(aOffsets[18], 1.9f, 1e-5);
    EXPECT_NEAR(aOffsets[19], 0.1f, 1e-5);
    EXPECT_TRUE(doc.CanUndo());
}

// The graphic file command makes a mesh element and runs its import on the file the user
// picks: a 3DS file gives the mesh, a DXF file (any case) the drawing it shows instead, and
// any other extension "Invalid file name."; the element joins the model each time.
TEST(Placement, TheGraphicFileCommandImportsByTheChosenFilesExtension)
{
    const struct
    {
        const char* pszFile;
        bool bMesh, bDrawing;
        const char* pszMessage;
    } aCases[] = {
        {"/fuzz/3ds/cube.3ds", true, false, nullptr},
        {"/fuzz/dxf/blocks.dxf", false, true, nullptr},
        {"/fuzz/dxf/BLOCKS.DXF", false, true, nullptr},
        {"/fuzz/3ds/cube.obj", false, false, "Invalid file name."},
        {"/fuzz/3ds/.3DS", true, false, nullptr}, // the text after the name's last dot
        {"/fuzz/3ds/cube", false, false, "Invalid file name."},
    };
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("graphic-file-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "fuzz/3ds");
    std::filesystem::create_directories(folder / "fuzz/dxf");
    for (const auto& [from, to] : {std::pair{"/fuzz/3ds/cube.3ds", "/fuzz/3ds/cube.3ds"},
                                   std::pair{"/fuzz/dxf/blocks.dxf", "/fuzz/dxf/blocks.dxf"},
                                   std::pair{"/fuzz/dxf/blocks.dxf", "/fuzz/dxf/BLOCKS.DXF"},
                                   std::pair{"/fuzz/3ds/cube.3ds", "/fuzz/3ds/cube.obj"},
                                   std::pair{"/fuzz/3ds/cube.3ds", "/fuzz/3ds/.3DS"},
                                   std::pair{"/fuzz/3ds/cube.3ds", "/fuzz/3ds/cube"}})
        std::filesystem::copy_file(TestDataDir() + from, folder.string() + to,
                                   std::filesystem::copy_options::overwrite_existing);
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszFile);
        CScopedMessageRecorder messages;
        CServerFrame frame;
        CQoremuDoc doc;
        doc.SetShell(&frame);
        frame.m_strOpenFile = folder.string() + c.pszFile;
        EXPECT_TRUE(doc.OnCreationCommand(33019));
        ASSERT_EQ(doc.GetElementCount(), 1u);
        auto* p = dynamic_cast<CGL3DSGraphic*>(doc.GetElements().back());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetName().rfind("GRAPHIC_FILE_DEVICE_", 0), 0u);
        EXPECT_EQ(p->HasMesh(), c.bMesh);
        EXPECT_EQ(DrawingDataHoldsData(p->m_pDXFData), c.bDrawing);
        if (c.bDrawing)
        {
            // built into the drawing, the file's pairs are let go
            ASSERT_NE(p->m_pDXFFile, nullptr);
            EXPECT_TRUE(p->m_pDXFFile->m_listBlockPairs.empty());
            EXPECT_TRUE(p->m_pDXFFile->m_listEntityPairs.empty());
            EXPECT_TRUE(p->m_pDXFFile->m_listTablePairs.empty());
        }
        ASSERT_EQ(messages.GetCount(), c.pszMessage ? 1u : 0u);
        if (c.pszMessage)
        {
            EXPECT_EQ(messages.GetMessages()[0].m_strText, c.pszMessage);
        }
        doc.SetShell(nullptr);
    }
    std::filesystem::remove_all(folder);
}

// A device placed by its command while a run is on: an animated run draws it with its next frame
// and leaves the model unmarked; without animation (or with no run) the views are redrawn at once
// and the model counts as changed.
TEST(Placement, ADevicePlacedDuringAnAnimatedRunIsLeftToTheRunsDrawing)
{
    const struct
    {
        bool bRunning;
        int bAnimation;
        bool bModified;
        int nRenders;
    } aCases[] = {
        {false, 1, true, 1},
        {true, 0, true, 1},
        {true, 1, false, 0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.bRunning << c.bAnimation);
        CQoremuDoc doc;
        CMouseHost host;
        doc.SetViewHost(&host);
        doc.SetAnimation(c.bAnimation);
        if (c.bRunning)
            doc.StartSimulation();
        ASSERT_EQ(doc.IsRunning(), c.bRunning);
        doc.SetModifiedFlag(false);
        const int nBefore = host.m_nRenders;
        ASSERT_TRUE(doc.OnCreationCommand(32780)); // a straight conveyor
        doc.ExecutePlacement();
        ASSERT_EQ(doc.GetElementCount(), 1u);
        EXPECT_TRUE(doc.GetElements().front()->IsPlacedDevice());
        EXPECT_EQ(doc.IsModified(), c.bModified);
        EXPECT_EQ(host.m_nRenders - nBefore, c.nRenders);
        if (c.bRunning)
            doc.StopSimulation(1, 0);
        doc.SetViewHost(nullptr);
    }
}
