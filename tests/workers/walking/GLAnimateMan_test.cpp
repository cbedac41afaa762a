#include "devices/conveyors/GLCompactSorter.h"
#include "devices/conveyors/GLSorterInputSection.h"
#include "devices/loads/GLTray.h"
#include "platform/Archive.h"
#include "tests/support/NameLists.h"
#include "tests/support/TestDocServices.h"
#include "workers/walking/GLAnimateMan.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
class CLoad : public CGLElement
{
public:
    CLoad(const std::string& strName, float fHeight)
    {
        m_strName = strName;
        m_fLength = 0.4f;
        m_fHeight = fHeight;
    }
};

// A source that offers its loads to its next element the way a part source does: it asks for
// room, and hands a load over when the room is more than half the load's length.
class CSource : public CGLElement
{
public:
    explicit CSource(const std::string& strName) { m_strName = strName; }
    void GetEndFacing(CGLElement*, float* pX, float* pZ, float* pY) override
    {
        *pX = 2.0f;
        *pZ = 0.0f;
        *pY = 0.0f;
    }
    void Offer()
    {
        if (m_pNextDevice == nullptr || m_Loads.empty())
            return;
        CGLElement* pLoad = m_Loads.front();
        if (pLoad->GetLength() * 0.5f <= m_pNextDevice->GetFreeRoom(this, pLoad) &&
            m_pNextDevice->AddBox(pLoad) != 0)
            m_Loads.erase(m_Loads.begin());
    }
    std::vector<CGLElement*> m_Loads;
};

class CTarget : public CGLElement
{
public:
    explicit CTarget(const std::string& strName) { m_strName = strName; }
    void GetBoxMin(float* pX, float* pZ, float* pY) override
    {
        *pX = 2.0f;
        *pZ = 0.0f;
        *pY = 3.0f;
    }
    float GetFreeRoom(CGLElement*, CGLElement*) override { return m_fRoom; }
    int AddBox(CGLElement* pLoad) override
    {
        m_Taken.push_back(pLoad);
        return 1;
    }
    float m_fRoom = 5.0f;
    std::vector<CGLElement*> m_Taken;
};

struct SScene
{
    explicit SScene(const std::string& strScript)
    {
        path = std::filesystem::temp_directory_path() /
               ("animate_man_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".dat");
        std::ofstream(path, std::ios::binary) << strScript;
        for (CGLElement* p : {static_cast<CGLElement*>(&man), static_cast<CGLElement*>(&source),
                              static_cast<CGLElement*>(&target)})
        {
            p->m_pDocument = &doc;
            doc.AddElement(p);
        }
        man.m_strName = "MAN_00001";
        man.SetScriptFileName(path.string());
    }
    ~SScene() { std::filesystem::remove(path); }
    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            man.TransferStep(0.1f, 0, nullptr);
            source.Offer();
        }
    }
    // Steps until the predicate holds; answers the steps taken.
    template <class TPred> int StepUntil(TPred done, int nMax = 2000)
    {
        for (int i = 0; i < nMax; ++i)
        {
            if (done())
                return i;
            Step();
        }
        return nMax;
    }
    std::filesystem::path path;
    CTestDocServices doc;
    CGLAnimateMan man;
    CSource source{"VELTO_SOURCE_BOX_1"};
    CTarget target{"CONVEYOR_1"};
};
} // namespace

TEST(CGLAnimateMan, ScriptLinesSplitAtTheFirstTwoCommas)
{
    struct SCase
    {
        const char* pszLine;
        const char* pszCommand;
        const char* pszArgument;
    };
    for (const SCase& c : {SCase{"GOTO,CV_1", "GOTO", "CV_1"}, SCase{"GOTO", "GOTO", ""},
                           SCase{"PICKUP,SRC,ignored,too", "PICKUP", "SRC"}, SCase{",X", "", "X"},
                           SCase{" GOTO , A", " GOTO ", " A"}, SCase{"", "", ""}})
    {
        const CGLAnimateMan::SScriptLine line = CGLAnimateMan::ParseScriptLine(c.pszLine);
        EXPECT_EQ(line.strCommand, c.pszCommand) << c.pszLine;
        EXPECT_EQ(line.strArgument, c.pszArgument) << c.pszLine;
    }
}

TEST(CGLAnimateMan, PicksTwoLoadsStackedAndDeliversThemFirstTakenFirst)
{
    SScene scene(
        "PICKUP,VELTO_SOURCE_BOX_1\r\nPICKUP,VELTO_SOURCE_BOX_1\r\nDELIVER,CONVEYOR_1\r\n");
    CLoad first("A", 0.3f), second("B", 0.2f);
    scene.source.m_Loads = {&first, &second};

    scene.Step();
    EXPECT_TRUE(scene.man.IsBusy());
    EXPECT_EQ(scene.source.m_pNextDevice, &scene.man);
    EXPECT_FLOAT_EQ(scene.man.GetPickupPose().fShoulder, 170.0f); // a box source: from above
    EXPECT_EQ(scene.man.GetState(), CGLAnimateMan::STATE_WALKING_TO_SOURCE);
    // 2 m at 1.1 m/s.
    const int nWalk = scene.StepUntil(
        [&] { return scene.man.GetState() != CGLAnimateMan::STATE_WALKING_TO_SOURCE; });
    EXPECT_NEAR(nWalk, 18, 1);
    EXPECT_FLOAT_EQ(scene.man.GetLocalX(), 2.0f);
    scene.StepUntil([&] { return scene.man.m_WorkList.size() == 2 && !scene.man.IsBusy(); });
    ASSERT_EQ(scene.man.m_WorkList, (std::vector<CGLElement*>{&first, &second}));
    EXPECT_FLOAT_EQ(first.m_fPositionZ, 0.0f);
    EXPECT_FLOAT_EQ(second.m_fPositionZ, 0.3f); // on the first
    EXPECT_FLOAT_EQ(scene.man.GetStackHeight(), 0.5f);
    EXPECT_EQ(first.GetParentDevice(), &scene.man);

    // The target refuses while its room is not more than the load's Length.
    scene.target.m_fRoom = 0.4f;
    scene.StepUntil([&] { return scene.man.GetState() == CGLAnimateMan::STATE_HANDING_OVER; });
    EXPECT_FLOAT_EQ(scene.man.GetLocalX(), 2.0f);
    EXPECT_FLOAT_EQ(scene.man.m_fPositionY, 3.0f);
    scene.Step(5);
    EXPECT_TRUE(scene.target.m_Taken.empty());
    scene.target.m_fRoom = 5.0f;
    scene.Step();
    EXPECT_EQ(scene.target.m_Taken, std::vector<CGLElement*>{&first}); // one a step
    scene.Step();
    EXPECT_EQ(scene.target.m_Taken, (std::vector<CGLElement*>{&first, &second}));
    EXPECT_FLOAT_EQ(scene.man.GetStackHeight(), 0.0f);
    scene.StepUntil([&] { return !scene.man.IsBusy(); });
    EXPECT_EQ(scene.man.GetState(), CGLAnimateMan::STATE_IDLE);

    // The script has run out: the figure stays idle; a run reset starts it again.
    scene.Step(20);
    EXPECT_EQ(scene.man.GetState(), CGLAnimateMan::STATE_IDLE);
    scene.man.ResetForRun();
    scene.Step();
    EXPECT_TRUE(scene.man.IsBusy());
    EXPECT_EQ(scene.source.m_pNextDevice, &scene.man);
}

// A run reset while loads are carried empties the arms: the first load of the next run sits in
// the hands, not on the stack of the loads that were let go.
TEST(CGLAnimateMan, ARunResetMidCarryStartsTheNextStackAtTheHands)
{
    // The loads outlive the figure: it still holds the second when the test ends.
    CLoad first("A", 0.3f), second("B", 0.2f);
    SScene scene("PICKUP,VELTO_SOURCE_BOX_1\r\nDELIVER,CONVEYOR_1\r\n");
    scene.source.m_Loads = {&first, &second};
    scene.StepUntil([&] { return !scene.man.m_WorkList.empty(); });
    ASSERT_EQ(scene.man.m_WorkList, std::vector<CGLElement*>{&first});
    EXPECT_FLOAT_EQ(scene.man.GetStackHeight(), 0.3f);

    scene.man.ResetForRun();
    EXPECT_TRUE(scene.man.m_WorkList.empty());
    EXPECT_FLOAT_EQ(scene.man.GetStackHeight(), 0.0f);
    scene.StepUntil([&] { return !scene.man.m_WorkList.empty(); });
    ASSERT_EQ(scene.man.m_WorkList, std::vector<CGLElement*>{&second});
    EXPECT_FLOAT_EQ(second.m_fPositionZ, 0.0f);
    EXPECT_FLOAT_EQ(scene.man.GetStackHeight(), 0.2f);
}

TEST(CGLAnimateMan, UnknownWordsAndMissingElementsAreConsumedWithoutMotion)
{
    SScene scene("goto,CONVEYOR_1\nGOTO\nPOWER_OFF,CONVEYOR_1\nGOTO,CONVEYOR_1\n");
    scene.Step(); // lower case: consumed, nothing else
    EXPECT_FALSE(scene.man.IsBusy());
    scene.Step(); // no argument: skipped
    EXPECT_FALSE(scene.man.IsBusy());
    EXPECT_EQ(scene.man.m_pNextDevice, nullptr);
    scene.Step();
    EXPECT_EQ(scene.target.m_bPower, 0);
    scene.Step();
    EXPECT_TRUE(scene.man.IsBusy());
    EXPECT_EQ(scene.man.m_pNextDevice, &scene.target);
    EXPECT_EQ(scene.man.GetState(), CGLAnimateMan::STATE_WALKING_TO_TARGET);
    EXPECT_FLOAT_EQ(scene.man.m_fRotationZ, -56.309933f); // atan(3 / 2)
    scene.StepUntil([&] { return !scene.man.IsBusy(); });
    EXPECT_EQ(scene.man.GetState(), CGLAnimateMan::STATE_IDLE); // a GOTO ends on arrival
    EXPECT_FLOAT_EQ(scene.man.m_fPositionY, 3.0f);
}

// A file line is read 255 bytes at a time: what follows is the next script line. A double-byte
// character of the file counts two.
TEST(CGLAnimateMan, TheRestOfALongLineIsTheNextLine)
{
    std::string strKana;
    for (int i = 0; i < 127; ++i)
        strKana += "\x82\xA0"; // a hiragana letter in the file's code page
    for (const std::string& strHead : {std::string(255, 'X'), strKana + "X"})
    {
        SScene scene(strHead + "POWER_OFF,CONVEYOR_1\n");
        scene.target.m_bPower = 1;
        EXPECT_EQ(scene.man.TransferStep(0.1f, 0, nullptr), 0); // the 255 bytes: no command
        EXPECT_EQ(scene.target.m_bPower, 1);
        scene.man.TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(scene.target.m_bPower, 0) << strHead.size();
    }
}

TEST(CGLAnimateMan, AMissingScriptIsTracedAndTriedAgain)
{
    SScene scene("GOTO,CONVEYOR_1\n");
    scene.man.SetScriptFileName((scene.path.parent_path() / "no_such_script.dat").string());
    EXPECT_EQ(scene.man.TransferStep(0.1f, 0, nullptr), 0);
    EXPECT_EQ(scene.man.TransferStep(0.1f, 0, nullptr), 0);
    ASSERT_EQ(scene.doc.m_Trace.size(), 2u);
    EXPECT_EQ(scene.doc.m_Trace[0].m_strText, " is not specified.");
    EXPECT_EQ(scene.doc.m_Trace[0].m_nKind, 5);
    scene.man.SetScriptFileName(scene.path.string());
    EXPECT_EQ(scene.man.TransferStep(0.1f, 0, nullptr), 1);
    EXPECT_TRUE(scene.man.IsBusy());
}

// A script that is there but may not be read cannot be opened: traced as not specified and tried
// again every step, until it may be read.
TEST(CGLAnimateMan, AScriptThatMayNotBeReadIsTracedAsNotSpecifiedAndTriedAgain)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser may read every file";
    SScene scene("GOTO,CONVEYOR_1\n");
    namespace fs = std::filesystem;
    fs::permissions(scene.path, fs::perms::none);
    EXPECT_EQ(scene.man.TransferStep(0.1f, 0, nullptr), 0);
    EXPECT_EQ(scene.man.TransferStep(0.1f, 0, nullptr), 0);
    ASSERT_EQ(scene.doc.m_Trace.size(), 2u);
    EXPECT_EQ(scene.doc.m_Trace[1].m_strText, " is not specified.");
    EXPECT_EQ(scene.doc.m_Trace[1].m_nKind, 5);
    fs::permissions(scene.path, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(scene.man.TransferStep(0.1f, 0, nullptr), 1);
    EXPECT_TRUE(scene.man.IsBusy());
}

TEST(CGLAnimateMan, ArmsStepTwentyDegreesPerSubStepAndTheRecordKeepsItsNineWordsAndTheScript)
{
    SScene scene("PICKUP,ELSEWHERE\n"); // a source that does not exist: busy and waiting
    CLoad load("A", 0.3f);
    scene.Step();
    EXPECT_TRUE(scene.man.IsBusy());
    EXPECT_FLOAT_EQ(scene.man.GetPickupPose().fShoulder, 130.0f);
    EXPECT_FLOAT_EQ(scene.man.GetPickupPose().fElbow, -10.0f);

    scene.man.m_nForm = 2;
    scene.man.m_fScale = 1.5f;
    scene.man.SetBoxZPosn(0.7f);
    scene.man.SetCountInput(42);
    {
        // While the run has its script open, the record goes on after the name with the run's
        // place: read back, the figure still waits, busy, with the pose its line gave it.
        CArchive running;
        scene.man.Serialize(running);
        CGLAnimateMan copy;
        CArchive in(running.GetBuffer());
        copy.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_TRUE(copy.IsBusy());
        EXPECT_FLOAT_EQ(copy.GetPickupPose().fShoulder, 130.0f);
        EXPECT_FLOAT_EQ(copy.GetPickupPose().fElbow, -10.0f);
    }
    scene.man.ResetForRun(); // at rest: the nine words and the name, as ever
    CArchive out;
    scene.man.Serialize(out);
    const std::vector<std::uint8_t> bytes = out.GetBuffer();
    CArchive base;
    static_cast<CGLElement&>(scene.man).CGLElement::Serialize(base);
    CArchive name;
    name << scene.man.GetScriptFileName();
    EXPECT_EQ(bytes.size() - base.GetBuffer().size(), 9u * 4u + name.GetBuffer().size());
    CGLAnimateMan copy;
    CArchive in(bytes);
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(copy.m_nForm, 2);
    EXPECT_FLOAT_EQ(copy.m_fScale, 1.5f);
    EXPECT_FLOAT_EQ(copy.GetBoxZPosn(), 0.7f);
    EXPECT_EQ(copy.GetCounterValue(), 42);
    EXPECT_EQ(copy.GetScriptFileName(), scene.man.GetScriptFileName());
}

class AnimateManDefaults : public CTypeDefaultsFileTest
{
};

// A new figure with no section yet writes its defaults: the speed in metres per minute, the
// numbers "%-f", the colours as whole 0-255 values; a section written by hand is what the next
// new figure takes.
TEST_F(AnimateManDefaults, ANewFigureWritesItsSectionAndTheNextReadsIt)
{
    {
        CGLAnimateMan first;
    }
    const char* const aFresh[] = {
        "[AnimateMan]",      "Speed=66.000000",   "Scale=1.000000",    "BoxXPosn=0.000000",
        "BoxYPosn=0.000000", "BoxZPosn=0.500000", "Color_1_Red=127",   "Color_1_Green=229",
        "Color_1_Blue=255",  "Color_2_Red=178",   "Color_2_Green=127", "Color_2_Blue=127",
        "Color_3_Red=51",    "Color_3_Green=76",  "Color_3_Blue=76",
    };
    EXPECT_EQ(JoinLines(FileLines()), JoinLines(aFresh));

    WriteFile("[AnimateMan]\r\nSpeed=90.000000\r\nScale=2.000000\r\nBoxXPosn=0.100000\r\n"
              "BoxYPosn=-0.200000\r\nBoxZPosn=0.250000\r\nColor_1_Red=0\r\n"
              "Color_1_Green=255\r\nColor_1_Blue=51\r\nColor_2_Red=255\r\n"
              "Color_2_Green=0\r\nColor_2_Blue=0\r\nColor_3_Red=0\r\nColor_3_Green=0\r\n"
              "Color_3_Blue=255\r\n");
    CGLAnimateMan man;
    EXPECT_FLOAT_EQ(man.GetSpeed(), 1.5f);
    EXPECT_FLOAT_EQ(man.GetScale(), 2.0f);
    EXPECT_FLOAT_EQ(man.GetBoxXPosn(), 0.1f);
    EXPECT_FLOAT_EQ(man.GetBoxYPosn(), -0.2f);
    EXPECT_FLOAT_EQ(man.GetBoxZPosn(), 0.25f);
    EXPECT_FLOAT_EQ(man.GetColor1R(), 0.0f);
    EXPECT_FLOAT_EQ(man.GetColor1B(), 0.2f);
    EXPECT_FLOAT_EQ(man.GetColor3B(), 1.0f);
}

// The duplicate of the copy in place: "MAN_" with the document's next number,
// built at the origin without a document and with the construction's values; the copy then
// gives it the original's base settings and form, but not its speed, scale or script.
TEST(CGLAnimateMan, TheDuplicateIsANewManThatTakesTheBaseSettingsAndTheForm)
{
    CGLAnimateMan alone;
    EXPECT_EQ(alone.Create(), nullptr) << "no document to name the duplicate";

    CTestDocServices doc;
    CGLAnimateMan man;
    man.m_pDocument = &doc;
    man.m_strName = "MAN_00007";
    man.m_nId = 7;
    man.SetSize(2.0f, 0.9f, 0.8f); // length, width, height
    man.SetPositionXY(4.0f, 5.0f);
    man.SetPositionZ(1.5f);
    man.SetRotationZ(90.0f);
    man.SetColor1(0.1f, 0.2f, 0.3f);
    man.m_nForm = 3;
    man.m_fSpeed = 2.0f;
    man.m_fScale = 1.5f;
    man.SetScriptFileName("other.dat");

    std::unique_ptr<CGLElement> pNew(man.Create());
    auto* pCopy = dynamic_cast<CGLAnimateMan*>(pNew.get());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->m_strName, "MAN_00001");
    EXPECT_EQ(pCopy->m_nId, 1);
    EXPECT_EQ(pCopy->m_pDocument, nullptr);
    EXPECT_FLOAT_EQ(pCopy->GetPositionX(), 0.0f);
    EXPECT_FLOAT_EQ(pCopy->GetLength(), 1.3f);
    EXPECT_FLOAT_EQ(pCopy->GetWidth(), 1.2f);
    EXPECT_FLOAT_EQ(pCopy->GetHeight(), 0.3f);
    EXPECT_FLOAT_EQ(pCopy->GetRestPose().fShoulder, 200.0f);
    EXPECT_FLOAT_EQ(pCopy->GetRestPose().fElbow, -130.0f);
    EXPECT_FLOAT_EQ(pCopy->GetArmPose().fShoulder, 200.0f);
    EXPECT_FLOAT_EQ(pCopy->GetPickupPose().fShoulder, 130.0f);
    EXPECT_FLOAT_EQ(pCopy->GetPickupPose().fElbow, -10.0f);
    EXPECT_FLOAT_EQ(pCopy->GetDeliverPose().fShoulder, 110.0f);
    EXPECT_FLOAT_EQ(pCopy->GetDeliverPose().fElbow, -10.0f);
    EXPECT_EQ(pCopy->GetState(), CGLAnimateMan::STATE_IDLE);
    EXPECT_FALSE(pCopy->IsBusy());
    EXPECT_FLOAT_EQ(pCopy->GetStackHeight(), 0.0f);

    man.Copy(pCopy);
    EXPECT_EQ(pCopy->m_pDocument, &doc);
    EXPECT_FLOAT_EQ(pCopy->GetLength(), 2.0f);
    EXPECT_FLOAT_EQ(pCopy->GetHeight(), 0.8f);
    EXPECT_FLOAT_EQ(pCopy->GetWidth(), 0.9f);
    EXPECT_FLOAT_EQ(pCopy->GetPositionX(), 4.0f);
    EXPECT_FLOAT_EQ(pCopy->GetPositionY(), 5.0f);
    EXPECT_FLOAT_EQ(pCopy->GetPositionZ(), 1.5f);
    EXPECT_FLOAT_EQ(pCopy->GetRotationZ(), 90.0f);
    EXPECT_FLOAT_EQ(pCopy->GetColor1G(), 0.2f);
    EXPECT_EQ(pCopy->m_nForm, 3);
    EXPECT_EQ(pCopy->m_strName, "MAN_00001");
    // Not part of the copy: the built values stay.
    EXPECT_FLOAT_EQ(pCopy->m_fSpeed, 1.1f);
    EXPECT_FLOAT_EQ(pCopy->m_fScale, 1.0f);
    EXPECT_FLOAT_EQ(pCopy->m_fRoomLength, 1.2f);
    EXPECT_FLOAT_EQ(pCopy->GetCycleTime(), 4.0f);
    EXPECT_EQ(pCopy->GetScriptFileName(), ".\\animate_man1.dat");
}

// Headings: on arriving at a source or a target the figure faces its reference point, straight
// ahead along Y being 270 (or 90); a walk's own start takes the atan of the slope instead, -90
// along +Y. A walk to where the figure stands arrives at once without turning it.
TEST(CGLAnimateMan, ArrivalsFaceTheElementAndAWalkStartTakesTheSlope)
{
    {
        CLoad load("A", 0.3f);
        SScene scene("PICKUP,VELTO_SOURCE_BOX_1\n");
        scene.source.m_Loads = {&load};
        scene.source.SetPositionXY(2.0f, 5.0f); // straight along +Y of the output point (2, 0)
        scene.StepUntil([&] { return scene.man.GetState() == CGLAnimateMan::STATE_REACHING; });
        EXPECT_FLOAT_EQ(scene.man.GetLocalX(), 2.0f);
        EXPECT_FLOAT_EQ(scene.man.m_fRotationZ, 270.0f);
    }
    struct SCase
    {
        float fX, fY;   // where the figure stands when the GOTO starts
        float fHeading; // the heading of the walk
        int nSteps;     // sub-steps of 0.1 s until it is idle again
    };
    for (const SCase& c : {SCase{2.0f, 0.0f, -90.0f, 27}, SCase{2.0f, 3.0f, 45.0f, 1}})
    {
        SScene scene("GOTO,CONVEYOR_1\n"); // its input point is (2, 3)
        scene.man.SetLocalX(c.fX);
        scene.man.m_fPositionY = c.fY;
        scene.man.m_fRotationZ = 45.0f;
        scene.Step();
        EXPECT_FLOAT_EQ(scene.man.m_fRotationZ, c.fHeading) << c.fY;
        const int nSteps = 1 + scene.StepUntil([&] { return !scene.man.IsBusy(); });
        EXPECT_NEAR(nSteps, c.nSteps, 1) << c.fY;
        EXPECT_EQ(scene.man.GetState(), CGLAnimateMan::STATE_IDLE);
        EXPECT_FLOAT_EQ(scene.man.m_fPositionY, 3.0f);
    }
}

// A DELIVER with empty arms never starts: the figure stays busy where it is and reads no further
// line, so the POWER_OFF after it is never carried out.
TEST(CGLAnimateMan, ADeliverWithEmptyArmsWaitsForTheRestOfTheRun)
{
    SScene scene("DELIVER,CONVEYOR_1\nPOWER_OFF,CONVEYOR_1\n");
    scene.target.m_bPower = 1;
    scene.Step(30);
    EXPECT_TRUE(scene.man.IsBusy());
    EXPECT_EQ(scene.man.GetState(), CGLAnimateMan::STATE_IDLE);
    EXPECT_FLOAT_EQ(scene.man.GetLocalX(), 0.0f);
    EXPECT_EQ(scene.target.m_bPower, 1);
}

// The arms move 20 degrees a sub-step whatever its length: a lid is taken from below (shoulder
// 60) in the same number of sub-steps at 0.1 s as at 0.001 s.
TEST(CGLAnimateMan, ArmsMoveTwentyDegreesASubStepWhateverItsLength)
{
    for (const float fDt : {0.1f, 0.001f})
    {
        CLoad load("A", 0.3f);
        SScene scene("PICKUP,VELTO_SOURCE_LID_1\n");
        scene.source.m_strName = "VELTO_SOURCE_LID_1";
        scene.source.m_Loads = {&load};
        scene.man.SetLocalX(2.0f); // on the source's output point: the walk ends at once
        std::vector<std::pair<float, float>> poses;
        for (int i = 0; i < 9; ++i)
        {
            scene.man.TransferStep(fDt, 0, nullptr);
            scene.source.Offer();
            poses.emplace_back(scene.man.GetArmPose().fShoulder, scene.man.GetArmPose().fElbow);
        }
        const std::vector<std::pair<float, float>>
            expected = {{150.0f, -70.0f}, {130.0f, -50.0f}, {110.0f, -30.0f}, {90.0f, -30.0f},
                        {70.0f, -30.0f},  {90.0f, -50.0f},  {110.0f, -50.0f}, {130.0f, -50.0f},
                        {130.0f, -50.0f}}; // -50: within 23 of -70
        EXPECT_EQ(poses, expected) << fDt;
        EXPECT_EQ(scene.man.m_WorkList, std::vector<CGLElement*>{&load});
        EXPECT_FALSE(scene.man.IsBusy()) << fDt; // lifted: the script reads on
    }
}

// A script line delivering to a sorter's worker inlet: the figure hands its load over from its
// handing-over state, and the load goes onto the empty tray at the inlet, not into the inlet.
TEST(CGLAnimateMan, DeliversOntoTheTrayAtASortersWorkerInlet)
{
    SScene scene("PICKUP,VELTO_SOURCE_BOX_1\r\nDELIVER,CMPCT_INPUT_00001\r\n");
    CGLCompactSorter sorter;
    sorter.m_pDocument = &scene.doc;
    sorter.SetLength(4.0f);
    sorter.SetConveyerSpeed(0.0f); // the tray stands at the inlet
    sorter.SetPositionXY(0.0f, 3.0f);
    CGLSorterInputSection inlet(2.0f, 0.0f, 0.0f, "CMPCT_INPUT_00001", 0, &scene.doc, &sorter);
    scene.doc.AddElement(&inlet);
    ASSERT_EQ(sorter.AttachInputSection(&inlet), 1);
    CGLTray tray(0.0f, 0.0f, 0.0f, "Tray_1", 0, &scene.doc, nullptr);
    tray.m_fLength = 0.8f;
    ASSERT_EQ(sorter.PlaceTray(&tray, 2.0f), 1);
    CLoad load("A", 0.3f);
    load.m_fWidth = 0.2f;
    scene.source.m_Loads = {&load};
    scene.StepUntil([&] { return tray.GetHeldObject1() != nullptr; });
    EXPECT_EQ(tray.GetHeldObject1(), &load);
    EXPECT_EQ(load.GetParentDevice(), &tray);
    EXPECT_EQ(inlet.GetHeldObject1(), nullptr);
    // The load goes before the tray that holds it: the tray lets go of it first.
    tray.SetHeldObject1(nullptr);
    load.SetParentLink(nullptr);
    scene.doc.RemoveElement(&inlet, 0);
}
