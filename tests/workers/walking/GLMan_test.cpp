#include "devices/conveyors/GLConveyer.h"
#include "document/QoremuDoc.h"
#include "elements/ElementMenu.h"
#include "elements/GL3DSGraphic.h"
#include "platform/Archive.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestDocServices.h"
#include "tests/support/TestEnvironment.h"
#include "workers/walking/GLMan.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
class CBox : public CGLElement
{
public:
    explicit CBox(float fLength)
    {
        m_strName = "BOX";
        m_fLength = fLength;
    }
};

class CNext : public CGLElement
{
public:
    float GetFreeRoom(CGLElement*, CGLElement*) override { return m_fRoom; }
    int AddBox(CGLElement* pLoad) override
    {
        if (!m_bAccept)
            return 0;
        m_Taken.push_back(pLoad);
        return 1;
    }
    float m_fRoom = 5.0f;
    bool m_bAccept = true;
    std::vector<CGLElement*> m_Taken;
};

struct SLine
{
    SLine()
    {
        man.m_strName = "MAN_00001";
        man.m_pNextDevice = &next;
    }
    // Sub-steps of dt until the state is nState; answers the simulated time it took.
    float RunUntilState(int nState, float fDt = 0.1f, int nMax = 1000)
    {
        float t = 0.0f;
        for (int i = 0; i < nMax && man.GetState() != nState; ++i, t += fDt)
            man.TransferStep(fDt, 0, nullptr);
        return t;
    }
    CGLMan man;
    CNext next;
};
} // namespace

TEST(CGLMan, CarriesOutInHalfTheCycleHandsOverAndIsReadyHalfACycleLater)
{
    SLine line;
    CBox box(0.4f);
    // Where the box stood before, on its own: the figure takes it into its hands, placed in
    // the figure's frame at its origin.
    box.SetPosition(5.0f, 1.0f, 2.0f);
    box.SetPlacedDevice(1);
    EXPECT_FLOAT_EQ(line.man.GetFreeRoom(nullptr, &box), 10.0f);
    ASSERT_EQ(line.man.AddBox(&box), 1);
    EXPECT_EQ(line.man.GetState(), CGLMan::STATE_CARRYING);
    EXPECT_EQ(box.GetParentDevice(), &line.man);
    EXPECT_EQ(box.IsPlacedDevice(), 0);
    EXPECT_FLOAT_EQ(box.GetPositionX(), 0.0f);
    EXPECT_FLOAT_EQ(box.GetPositionZ(), 0.0f);
    EXPECT_FLOAT_EQ(box.GetPositionY(), 0.0f);
    EXPECT_FLOAT_EQ(line.man.GetFreeRoom(nullptr, &box), 0.0f);
    CBox second(0.4f);
    EXPECT_EQ(line.man.AddBox(&second), 0); // one load at a time

    // Cycle time 4: the course end is reached after 2 s; the next device takes the load in the
    // same sub-step, and the walk back takes the other 2 s.
    line.next.m_bAccept = false;
    EXPECT_NEAR(line.RunUntilState(CGLMan::STATE_HANDING_OVER), 2.0f, 0.11f);
    EXPECT_FLOAT_EQ(line.man.GetCoursePose().fAlong, -1.3f);
    EXPECT_FLOAT_EQ(line.man.GetCoursePose().fTurn, 180.0f);
    for (int i = 0; i < 30; ++i) // a refusing next device keeps it waiting with the load
        line.man.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(line.man.GetState(), CGLMan::STATE_HANDING_OVER);
    EXPECT_EQ(line.man.GetHeldLoad(), &box);

    line.next.m_bAccept = true;
    line.man.TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(line.next.m_Taken, std::vector<CGLElement*>{&box});
    EXPECT_EQ(line.man.GetState(), CGLMan::STATE_WALKING_BACK);
    EXPECT_NEAR(line.RunUntilState(CGLMan::STATE_READY), 1.9f, 0.11f);
    EXPECT_FLOAT_EQ(line.man.GetElapsed(), 0.0f);
    EXPECT_FLOAT_EQ(line.man.GetFreeRoom(nullptr, &second), 10.0f);
}

TEST(CGLMan, HandsOverOnlyWhatFitsAndOnlyWhenPowered)
{
    SLine line;
    CBox box(0.4f);
    line.man.m_bPower = 0;
    EXPECT_FLOAT_EQ(line.man.GetFreeRoom(nullptr, &box), 0.0f);
    EXPECT_EQ(line.man.AddBox(&box), 0);
    line.man.m_bPower = 1;
    CBox huge(50.0f); // the room answer does not depend on the load's size
    EXPECT_FLOAT_EQ(line.man.GetFreeRoom(nullptr, &huge), 10.0f);

    ASSERT_EQ(line.man.AddBox(&box), 1);
    line.next.m_fRoom = 0.4f; // not more than the load's Length: no hand-over
    line.RunUntilState(CGLMan::STATE_WALKING_BACK, 0.1f, 60);
    EXPECT_EQ(line.man.GetState(), CGLMan::STATE_HANDING_OVER);
    line.man.m_pNextDevice = nullptr; // none at all: waits too
    line.man.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(line.man.GetHeldLoad(), &box);

    // The held load deleted: the figure forgets it and starts again.
    line.man.OnElementDeleted(&box);
    EXPECT_EQ(line.man.GetHeldLoad(), nullptr);
    EXPECT_EQ(line.man.GetState(), CGLMan::STATE_READY);
    EXPECT_FLOAT_EQ(line.man.GetElapsed(), 0.0f);
}

// Each load the figure takes is traced by name, as information of the load-arrival kind, with
// the figure as the element; a refused load leaves no trace.
TEST(CGLMan, TracesEachLoadItTakes)
{
    const bool bWas = CGLConveyer::s_bTraceTexts;
    CGLConveyer::s_bTraceTexts = true;
    CTestDocServices doc;
    SLine line;
    line.man.SetDocument(&doc);
    CBox box(0.4f);
    box.m_strName = "BOX_7";
    ASSERT_EQ(line.man.AddBox(&box), 1);
    CBox second(0.4f);
    EXPECT_EQ(line.man.AddBox(&second), 0);
    CGLConveyer::s_bTraceTexts = bWas;
    ASSERT_EQ(doc.m_Trace.size(), 1u);
    EXPECT_EQ(doc.m_Trace[0].m_strText, "BOX_7 arrived at here.");
    EXPECT_EQ(doc.m_Trace[0].m_nSeverity, 0);
    EXPECT_EQ(doc.m_Trace[0].m_nKind, 1);
    EXPECT_EQ(doc.m_Trace[0].m_pElement, &line.man);
    line.man.OnElementDeleted(&box); // the box is the test's: the figure lets go of it
    box.SetParentLink(nullptr);
}

TEST(CGLMan, WalksItsCourseAndTurnsByForm)
{
    struct SCase
    {
        int nForm;
        float fLength, fElapsed, fAlong, fTurn;
    };
    // Cycle time 4, so a = t / 2.
    const SCase aCases[] = {
        {0, 1.3f, 0.0f, 0.0f, 0.0f},     {0, 1.3f, 0.2f, -0.13f, 90.0f},
        {0, 1.3f, 1.0f, -0.65f, 180.0f}, {0, 1.3f, 2.2f, -1.17f, 90.0f},
        {0, 1.3f, 3.0f, -0.65f, 0.0f},   {0, 0.2f, 1.0f, -0.1f, 90.0f}, // short: a quarter turn
        {1, 1.3f, 0.8f, -0.52f, 0.0f},   {1, 1.3f, 1.3f, -0.845f, 89.91f},
        {1, 1.3f, 2.4f, -1.04f, 180.0f}, {1, 1.3f, 3.6f, -0.26f, 90.0f},
    };
    for (const SCase& c : aCases)
    {
        SLine line;
        CBox box(0.4f);
        line.man.m_nForm = c.nForm;
        line.man.m_fLength = c.fLength;
        ASSERT_EQ(line.man.AddBox(&box), 1);
        line.man.m_fSavedFloat = c.fElapsed;
        if (c.fElapsed > 2.0f) // past the course end: hand over, then walk back from there
            line.man.TransferStep(0.0f, 0, nullptr);
        const CGLMan::SCoursePose pose = line.man.GetCoursePose();
        EXPECT_NEAR(pose.fAlong, c.fAlong, 1e-4f) << c.nForm << " " << c.fElapsed;
        EXPECT_NEAR(pose.fTurn, c.fTurn, 1e-2f) << c.nForm << " " << c.fElapsed;
    }
}

TEST(CGLMan, CourseEndsFollowThePlacement)
{
    CGLMan man;
    man.SetPosition(10.0f, 0.5f, 20.0f);
    man.m_fLength = 3.0f;
    float x = 0, z = 0, y = 0;
    man.GetBoxMin(&x, &z, &y);
    EXPECT_NEAR(x, 10.0f, 1e-4f);
    EXPECT_NEAR(y, 20.0f, 1e-4f);
    EXPECT_NEAR(z, 0.5f, 1e-4f);
    float lx = 0, lz = 0, ly = 0;
    man.GetLabelPosition(&lx, &lz, &ly);
    EXPECT_FLOAT_EQ(lx, x);
    EXPECT_FLOAT_EQ(ly, y);
    // The course runs 3 m from the start, level, whatever the heading.
    man.GetBoxMax(&x, &z, &y);
    EXPECT_NEAR(std::hypot(x - 10.0f, y - 20.0f), 3.0f, 1e-4f);
    EXPECT_NEAR(z, 0.5f, 1e-4f);
    man.m_fRotationZ = 0.0f;
    man.GetBoxMax(&x, &z, &y);
    EXPECT_NEAR(x, 10.0f, 1e-4f);
    EXPECT_NEAR(std::abs(y - 20.0f), 3.0f, 1e-4f);
}

TEST(CGLMan, RecordRoundTripsAndReadsTheFirstVersion)
{
    CGLMan man;
    man.m_nForm = 3;
    man.m_fScale = 1.5f;
    man.SetBoxXPosn(0.1f);
    man.SetBoxYPosn(0.2f);
    man.SetBoxZPosn(0.3f);
    man.m_fCycleTime = 6.0f;
    CArchive out;
    man.Serialize(out);
    const std::vector<std::uint8_t> bytes = out.GetBuffer();
    CGLMan copy;
    CArchive in(bytes);
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(copy.m_nForm, 3);
    EXPECT_FLOAT_EQ(copy.m_fScale, 1.5f);
    EXPECT_FLOAT_EQ(copy.GetBoxZPosn(), 0.3f);
    EXPECT_FLOAT_EQ(copy.m_fCycleTime, 6.0f);
    EXPECT_FALSE(copy.UsesMesh());
    CArchive again;
    copy.Serialize(again);
    EXPECT_EQ(again.GetBuffer(), bytes);

    // Version 1: a Form word comes before the state; nothing after the box offsets.
    CArchive base;
    static_cast<CGLElement&>(man).CGLElement::Serialize(base);
    std::vector<std::uint8_t> v1 = base.GetBuffer();
    CArchive tail;
    tail << std::int32_t{1} << std::int32_t{4} << std::int32_t{0} << 2.0f << 0.5f << 0.6f << 0.7f;
    v1.insert(v1.end(), tail.GetBuffer().begin(), tail.GetBuffer().end());
    CGLMan old;
    CArchive inOld(v1);
    old.Serialize(inOld);
    EXPECT_EQ(inOld.GetBytesLeft(), 0u);
    EXPECT_EQ(old.m_nForm, 4);
    EXPECT_FLOAT_EQ(old.m_fScale, 2.0f);
    EXPECT_FLOAT_EQ(old.GetBoxXPosn(), 0.5f);
    EXPECT_FLOAT_EQ(old.GetBoxZPosn(), 0.7f);

    // A newer record than this program writes is refused, not misread.
    CArchive base2;
    static_cast<CGLElement&>(man).CGLElement::Serialize(base2);
    std::vector<std::uint8_t> v9 = base2.GetBuffer();
    CArchive tail9;
    tail9 << std::int32_t{9};
    v9.insert(v9.end(), tail9.GetBuffer().begin(), tail9.GetBuffer().end());
    CGLMan future;
    CArchive inFuture(v9);
    EXPECT_ANY_THROW(future.Serialize(inFuture));
}

TEST(CGLMan, ReadsItsMeshFromOneFileName)
{
    CGLMan man;
    EXPECT_EQ(man.ReadDataFile(2, {"a.3ds", "b.3ds"}), 1);
    EXPECT_EQ(man.GetMesh(), nullptr);
    ASSERT_EQ(man.ReadDataFile(1, {TestDataDir() + "/fuzz/3ds/cube.3ds"}), 0);
    ASSERT_NE(man.GetMesh(), nullptr);
    EXPECT_EQ(man.GetMesh()->m_pParentDevice, &man);
}

TEST(CGLMan, ContextMenuIsPopupTwoOfMenu448AdaptedByTheFigure)
{
    CScopedMenuRecorder menus;
    CGLMan man;
    man.ShowContextMenu();
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    const CMemoryMenu::SSource& source = menus.GetTracked()[0].m_pMenu->GetSource();
    EXPECT_EQ(source.m_nMenuId, 448u);
    EXPECT_EQ(source.m_nPosition, 2);
    EXPECT_TRUE(source.m_bAdapted); // the figure is given the menu to adjust
}

class ManDefaults : public CTypeDefaultsFileTest
{
};

// A new carrying figure with no section yet writes section "Man": the cycle time as "Time",
// the scale, the course length, the box offsets ("%-f"), its colours as whole 0-255 values and
// its form counted from 1; a section written by hand is what the next new figure takes.
TEST_F(ManDefaults, ANewFigureWritesItsSectionAndTheNextReadsIt)
{
    {
        CGLMan first;
    }
    const char* const aFresh[] = {
        "[Man]",
        "Time=4.000000",
        "Scale=1.000000",
        "Length=1.300000",
        "BoxXPosn=0.000000",
        "BoxYPosn=0.000000",
        "BoxZPosn=0.000000",
        "Color_1_Red=127",
        "Color_1_Green=229",
        "Color_1_Blue=255",
        "Color_2_Red=178",
        "Color_2_Green=127",
        "Color_2_Blue=127",
        "Color_3_Red=51",
        "Color_3_Green=76",
        "Color_3_Blue=76",
        "Form_1=1",
    };
    EXPECT_EQ(JoinLines(FileLines()), JoinLines(aFresh));

    WriteFile("[Man]\r\nTime=6.000000\r\nScale=1.500000\r\nLength=2.500000\r\n"
              "BoxXPosn=0.100000\r\nBoxYPosn=-0.200000\r\nBoxZPosn=0.250000\r\n"
              "Color_1_Red=0\r\nColor_1_Green=255\r\nColor_1_Blue=51\r\nColor_3_Blue=255\r\n"
              "Form_1=4\r\n");
    CGLMan man;
    EXPECT_FLOAT_EQ(man.GetCycleTime(), 6.0f);
    EXPECT_FLOAT_EQ(man.GetScale(), 1.5f);
    EXPECT_FLOAT_EQ(man.GetCourseLength(), 2.5f);
    EXPECT_FLOAT_EQ(man.GetBoxXPosn(), 0.1f);
    EXPECT_FLOAT_EQ(man.GetBoxYPosn(), -0.2f);
    EXPECT_FLOAT_EQ(man.GetBoxZPosn(), 0.25f);
    EXPECT_FLOAT_EQ(man.GetColor1R(), 0.0f);
    EXPECT_FLOAT_EQ(man.GetColor1B(), 0.2f);
    EXPECT_FLOAT_EQ(man.GetColor3B(), 1.0f);
    EXPECT_EQ(man.m_nForm, 3);
}

// Deleting the figure from the model takes the load it carries out of the model with it.
TEST(CGLMan, DeletingTheFigureTakesItsLoadOutOfTheModel)
{
    CQoremuDoc doc;
    auto* pMan = new CGLMan;
    pMan->m_strName = "MAN_00001";
    doc.AddElement(pMan, false);
    auto* pBox = new CBox(0.4f);
    doc.AddElement(pBox, false);
    ASSERT_EQ(pMan->AddBox(pBox), 1);
    ASSERT_EQ(doc.FindElementByName("BOX"), pBox);
    doc.RemoveElement(pMan, 1);
    EXPECT_EQ(doc.FindElementByName("MAN_00001"), nullptr);
    EXPECT_EQ(doc.FindElementByName("BOX"), nullptr);
    doc.CloseDocument();
}

// A carrying figure deleted by the user while the run stands still, with a load in its hands,
// and given back by the undo carries that load out: it leaves the figure, and the line passes
// every load as the one left alone does, where before the figure stood with it for good.
TEST(CGLMan, AFigureWhoseDeleteIsUndoneCarriesItsLoadOut)
{
    ExpectAFigureGivenBackByTheUndoCarriesItsLoadOn<CGLMan>("CarryingFigure.emu", 400);
}

// Deleted by the user halfway out with its load (the run standing still) and given back by the
// undo, the figure goes on from where it stood in its cycle: it hands the load over when the
// figure of the model left alone does, and the line's loads stand where they stand there.
TEST(CGLMan, AFigureWhoseDeleteIsUndoneGoesOnFromWhereItStoodInItsCycle)
{
    SEditedAndAlone models;
    ASSERT_TRUE(models.OpenSeed("CarryingFigure.emu"));
    CGLMan* pMan = LastElementOf<CGLMan>(*models.pEdited);
    CGLMan* pAlone = LastElementOf<CGLMan>(*models.pAlone);
    ASSERT_TRUE(pMan != nullptr && pAlone != nullptr);
    // An undone delete puts the figure back at the end of the model's list, where it steps
    // after the conveyors: the model left alone gets that order before the run.
    ASSERT_TRUE(DeleteAndUndo(*models.pEdited, pMan));
    ASSERT_TRUE(DeleteAndUndo(*models.pAlone, pAlone));
    // Into the carry: a load in its hands and a good part of the way out behind it.
    for (int i = 0; i < 400 && !(pMan->GetHeldLoad() != nullptr && pMan->GetElapsed() > 0.9f); ++i)
        models.Run(1);
    ASSERT_NE(pMan->GetHeldLoad(), nullptr);
    ASSERT_EQ(pMan->GetState(), CGLMan::STATE_CARRYING);

    ASSERT_TRUE(DeleteAndUndo(*models.pEdited, pMan));
    EXPECT_EQ(pMan->GetState(), pAlone->GetState());
    EXPECT_FLOAT_EQ(pMan->GetElapsed(), pAlone->GetElapsed());

    models.ExpectRunsAlike(40, [&] { return pMan->GetState() == pAlone->GetState(); });
}
