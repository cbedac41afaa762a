#include "../../support/LoadedObjects.h"
#include "../../support/OpenedModel.h"
#include "ConveyerTestKit.h"
#include "control/BranchLogic.h"
#include "data/PLCDeviceInterface.h"
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "devices/loads/Box.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/Pallet.h"
#include "document/UndoCommands.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "elements/SharedFunctions.h"
#include "instructions/CommandSignatures.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "kernel/PathFinder.h"
#include "kernel/TimerManager.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Random.h"
#include "tests/support/TestDocServices.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A decision point of the defaults (length 2.1, branch point at 1.05, width 0.4, 90 degrees)
// whose main outlet and branch 1 run to two sinks.
struct CDecisionModel : CConveyerModel
{
    CDecisionModel()
    {
        auto* pDp = new CGLDecisionPointConveyer;
        pDp->m_strName = "DP"; // named before it joins the document, as the reader does
        m_pDp = Add(pDp);
        m_pDp->SetDocument(&m_doc);
        m_pMain = Add(new CTestSink("MAIN"));
        m_pBranch = Add(new CTestSink("BRANCH"));
        m_pDp->m_pNextDevice = m_pMain;
        m_pDp->m_pBranchNextDevice = m_pBranch;
    }
    CTestLoad* Offer(const std::string& strName, unsigned int nMarks, float fLength = 0.4f,
                     bool bAccept = true)
    {
        CTestLoad* p = AddLoad(strName, fLength);
        // Rules mode with no rules sends the load straight on; the marks are set after.
        EXPECT_EQ(m_pDp->AddBox(p), bAccept ? 1 : 0) << strName;
        if (bAccept)
            p->m_Flags[0] |= nMarks;
        return p;
    }
    CTestLoad* Place(const std::string& strName, float x, float fLength, unsigned int nMarks = 0)
    {
        CTestLoad* p = AddLoad(strName, fLength);
        p->SetLocalX(x);
        p->m_pParentDevice = m_pDp;
        p->m_Flags[0] |= nMarks;
        m_pDp->m_WorkList.push_back(p);
        return p;
    }
    CGLDecisionPointConveyer* m_pDp;
    CTestSink* m_pMain;
    CTestSink* m_pBranch;
};
} // namespace

TEST(CGLDecisionPointConveyer, RoomQueryByMode)
{
    {
        CDecisionModel model;
        CGLDecisionPointConveyer& dp = *model.m_pDp;
        EXPECT_FLOAT_EQ(dp.GetFreeRoom(nullptr, nullptr), 2.1f);
        model.Place("A", 0.6f, 0.4f); // rear at 0.4
        model.Offer("B", 0, 0.8f);    // room 0.4 takes a 0.8 load
        EXPECT_EQ(dp.m_WorkList.size(), 2u);
        dp.m_WorkList.back()->SetLocalX(0.79f); // rear 0.39
        model.Offer("C", 0, 0.8f, false);
    }
    {
        // Single-load mode: nothing more while a load is on the main line or the branch lane.
        CDecisionModel model;
        CGLDecisionPointConveyer& dp = *model.m_pDp;
        dp.m_bLimitLoads = 1;
        model.Offer("A", DP_LOAD_BRANCH1);
        EXPECT_LE(dp.GetFreeRoom(nullptr, nullptr), 0.0f);
        model.Offer("B", 0, 0.4f, false);
        model.Step(40); // 2 s: A has moved into the branch lane
        ASSERT_EQ(dp.m_ChildList.size() + model.m_pBranch->m_Arrived.size(), 1u);
        if (!dp.m_ChildList.empty())
        {
            EXPECT_FLOAT_EQ(dp.GetFreeRoom(nullptr, nullptr), 0.0f);
        }
        model.Step(60);
        EXPECT_EQ(model.m_pBranch->m_Arrived.size(), 1u);
        EXPECT_FLOAT_EQ(dp.GetFreeRoom(nullptr, nullptr), 2.1f);
    }
    {
        // Queue limit 2: two loads before the branch point are full for a load that will
        // branch, or when one of them is marked for a branch; one load is not.
        struct
        {
            int nOnLine;        // unmarked loads before the branch point
            unsigned int nMark; // the mark of the most upstream of them
            bool bBranches;     // the draw sends the arriving load to the branch
            bool bAccepted;
        } const aCases[] = {
            {1, 0, true, true},
            {2, 0, true, false},
            {2, 0, false, true},
            {2, DP_LOAD_BRANCH1, false, false},
        };
        for (const auto& c : aCases)
        {
            SCOPED_TRACE(testing::Message() << c.nOnLine << " " << c.nMark << " " << c.bBranches);
            CDecisionModel model;
            CGLDecisionPointConveyer& dp = *model.m_pDp;
            dp.m_nMaxQueueBeforeBranch = 2;
            dp.m_bRandomBranch = 1;
            dp.m_fMainRatio = c.bBranches ? 0.0f : 1.0f; // every draw branches, or none
            dp.m_fBranchRatio = c.bBranches ? 1.0f : 0.0f;
            model.Place("A", 0.9f, 0.2f);
            if (c.nOnLine == 2)
                model.Place("B", 0.6f, 0.2f, c.nMark);
            EXPECT_EQ(dp.AddBox(model.AddLoad("C", 0.2f)), c.bAccepted ? 1 : 0);
        }
    }
}

// An accepted load files its job request with the first job manager connected under
// "JobRequestConnect1" only; a refused one files none.
TEST(CGLDecisionPointConveyer, AnAcceptedLoadFilesOneJobRequestWithTheFirstManager)
{
    CDecisionModel model;
    auto* pFirst = model.Add(new CTestJobManager);
    auto* pSecond = model.Add(new CTestJobManager);
    AddNamedConnectionPair("JobRequestConnect1", model.m_pDp, pFirst);
    AddNamedConnectionPair("JobRequestConnect1", model.m_pDp, pSecond);
    model.Offer("A", 0, 2.0f);
    model.Offer("B", 0, 0.4f, false); // no room behind A
    EXPECT_EQ(pFirst->m_Loads, std::vector<std::string>{"A"});
    EXPECT_TRUE(pSecond->m_Loads.empty());
}

TEST(CGLDecisionPointConveyer, MarkedLoadsTakeTheBranchOthersGoStraight)
{
    CDecisionModel model;
    model.Offer("A", DP_LOAD_BRANCH1);
    model.Step(25); // 1.25 s
    model.Offer("B", 0);
    model.Step(25);
    model.Offer("C", DP_LOAD_BRANCH1);
    model.Step(200);
    ASSERT_EQ(model.m_pBranch->m_Arrived.size(), 2u);
    EXPECT_EQ(model.m_pBranch->m_Arrived[0]->m_strName, "A");
    EXPECT_EQ(model.m_pBranch->m_Arrived[1]->m_strName, "C");
    ASSERT_EQ(model.m_pMain->m_Arrived.size(), 1u);
    EXPECT_EQ(model.m_pMain->m_Arrived[0]->m_strName, "B");
    EXPECT_EQ(model.m_pDp->GetWorkCount(), 0);

    // A marked load whose branch is full goes straight on, unless BranchFlag holds it.
    for (int bFlag : {0, 1})
    {
        CDecisionModel full;
        full.m_pBranch->m_fRoom = 0.0f;
        full.m_pDp->m_fBranchLength = 0.2f; // too short for the load alone
        full.m_pDp->m_bBranchFlag = bFlag;
        CTestLoad* p = full.Offer("A", DP_LOAD_BRANCH1);
        full.Step(80);
        if (bFlag)
        {
            EXPECT_TRUE(full.m_pMain->m_Arrived.empty());
            EXPECT_NEAR(p->GetLocalX(), 1.05f, 0.05f);
            EXPECT_NE(p->m_Flags[0] & DP_LOAD_BRANCH1, 0u);
        }
        else
        {
            ASSERT_EQ(full.m_pMain->m_Arrived.size(), 1u);
            EXPECT_EQ(p->m_Flags[0] & DP_LOAD_BRANCH1, 0u);
        }
    }
}

TEST(CGLDecisionPointConveyer, DwellHoldsAMarkedLoadAtTheBranchPoint)
{
    CDecisionModel model;
    CGLDecisionPointConveyer& dp = *model.m_pDp;
    dp.m_bDwellAtBranch = 1;
    dp.m_fCycleTime = 1.0f;
    CTestLoad* p = model.Offer("A", DP_LOAD_BRANCH1);
    model.Step(27); // 0.8 m/s reaches 1.05 during the 27th sub-step
    EXPECT_FLOAT_EQ(p->GetLocalX(), 1.05f);
    EXPECT_NE(p->m_Flags[0] & DP_LOAD_WAITING, 0u);
    model.Step(18);
    EXPECT_EQ(dp.m_WorkList.size(), 1u); // still waiting after 0.9 s
    model.Step(4);
    EXPECT_TRUE(dp.m_WorkList.empty());
    ASSERT_EQ(dp.m_ChildList.size(), 1u);
    EXPECT_EQ(p->m_Flags[0] & DP_LOAD_WAITING, 0u);
}

TEST(CGLDecisionPointConveyer, PusherPushesForItsTimeAndReturnsBeforeTheNextLoad)
{
    CDecisionModel model;
    CGLDecisionPointConveyer& dp = *model.m_pDp;
    dp.m_nForm = CGLDecisionPointConveyer::FORM_SIDE_PUSHER;
    std::vector<std::string> created;
    dp.GetCreatedNames(created);
    CTestLoad* pA = model.Offer("A", DP_LOAD_BRANCH1);
    int nRequest = -1, nEntered = -1, nIdle = -1;
    for (int i = 0; i < 100 && nIdle < 0; ++i)
    {
        model.Step();
        if (nRequest < 0 && dp.m_nPusherState != 0)
            nRequest = i;
        if (nEntered < 0 && !dp.m_ChildList.empty())
            nEntered = i;
        if (nEntered >= 0 && dp.m_nPusherState == 0)
            nIdle = i;
        if (nRequest >= 0 && nEntered < 0)
        {
            EXPECT_GT(pA->m_fPositionY, -1e-6f); // pushed to the right
        }
        if (dp.m_nPusherState != 0) // the next load keeps clear of the branch point
        {
            EXPECT_LE(dp.GetFreeRoom(nullptr, nullptr), 1.05f - 0.2f + 1e-6f);
        }
    }
    ASSERT_GE(nRequest, 0);
    EXPECT_NEAR((nEntered - nRequest) * 0.05, 1.0, 0.051);
    EXPECT_NEAR((nIdle - nEntered) * 0.05, 0.2, 0.101);
    EXPECT_FLOAT_EQ(dp.GetFreeRoom(nullptr, nullptr), 2.1f);
}

TEST(CGLDecisionPointConveyer, AHeldLoadStaysWhereItIsOnTheMainLine)
{
    // A stopper holds a load by its flag word; the main line moves loads only as the load lets.
    for (unsigned int nHold :
         std::initializer_list<unsigned int>{ELEMENT_FLAG_NO_MOVE, ELEMENT_FLAG_KEEP_X, 0u})
    {
        SCOPED_TRACE(nHold);
        CDecisionModel model;
        CTestLoad* p = model.Place("A", 0.5f, 0.4f);
        p->m_Flags[0] |= nHold;
        model.Step(10);
        if (nHold != 0)
        {
            EXPECT_FLOAT_EQ(p->GetLocalX(), 0.5f);
        }
        else
        {
            EXPECT_NEAR(p->GetLocalX(), 0.9f, 1e-4f);
        }
    }
}

TEST(CGLDecisionPointConveyer, APushCycleEndsAfterTheFormChanges)
{
    // The pusher returns on its timer even when the element stops being a pusher mid-cycle, so
    // its "back" switch reads back again.
    CDecisionModel model;
    CGLDecisionPointConveyer& dp = *model.m_pDp;
    dp.m_nForm = CGLDecisionPointConveyer::FORM_SIDE_PUSHER;
    std::vector<std::string> created;
    dp.GetCreatedNames(created);
    model.Offer("A", DP_LOAD_BRANCH1);
    for (int i = 0; i < 100 && dp.m_ChildList.empty(); ++i)
        model.Step();
    ASSERT_EQ(dp.m_ChildList.size(), 1u);
    EXPECT_EQ(dp.GetPLCSignalBit(1000031), 0); // out
    dp.m_nForm = CGLDecisionPointConveyer::FORM_PLAIN;
    model.Step(10); // 0.5 s, past the return time
    EXPECT_EQ(dp.m_nPusherState, 0);
    EXPECT_EQ(dp.GetPLCSignalBit(1000031), 1);
}

TEST(CGLDecisionPointConveyer, RandomSplitRepeatsAndSkipsZeroWeights)
{
    auto Split = [](float fMain, float fBranch, float fBranch2, int nSide)
    {
        CDecisionModel model;
        CGLDecisionPointConveyer& dp = *model.m_pDp;
        dp.m_bRandomBranch = 1;
        dp.m_nRightLeft = nSide;
        dp.m_fMainRatio = fMain;
        dp.m_fBranchRatio = fBranch;
        dp.m_fBranchRatio2 = fBranch2;
        qrand::Seed(7);
        std::string marks;
        for (int i = 0; i < 200; ++i)
        {
            CTestLoad load("L");
            dp.ChooseOutlet(&load);
            const unsigned int f = load.m_Flags[0];
            marks += (f & DP_LOAD_BRANCH1) ? '1' : (f & DP_LOAD_BRANCH2) ? '2' : '0';
        }
        return marks;
    };
    const std::string half = Split(1, 1, 0, 1);
    EXPECT_EQ(half, Split(1, 1, 0, 1));
    const auto n1 = std::count(half.begin(), half.end(), '1');
    EXPECT_GT(n1, 70);
    EXPECT_LT(n1, 130);
    EXPECT_EQ(Split(0, 0, 0, 1), std::string(200, '0'));
    EXPECT_EQ(Split(1, 0, 0, 1), std::string(200, '0'));
    EXPECT_EQ(Split(0, 0, 1, CGLDecisionPointConveyer::SIDE_CROSS), std::string(200, '2'));
}

TEST(CGLDecisionPointConveyer, RecordsAtEveryVersion)
{
    CDecisionModel model;
    CGLDecisionPointConveyer& dp = *model.m_pDp;
    dp.m_fKakudo = 60.0f;
    dp.m_nMaxQueueBeforeBranch = 3;
    dp.m_nPusherState = 2;
    dp.m_fBranchRatio2 = 0.5f;
    CTestLoad* pLoad = model.AddLoad("ON_BRANCH2");
    dp.m_BranchList2.push_back(pLoad);
    CArchive out;
    dp.Serialize(out);
    CGLDecisionPointConveyer back;
    CArchive in(out.GetBuffer());
    back.Serialize(in);
    LeaveLoadedToTest(in);
    EXPECT_FLOAT_EQ(back.m_fKakudo, 60.0f);
    EXPECT_EQ(back.m_nMaxQueueBeforeBranch, 3);
    EXPECT_EQ(back.m_nPusherState, 2);
    EXPECT_FLOAT_EQ(back.m_fBranchRatio2, 0.5f);
    ASSERT_EQ(back.m_BranchList2.size(), 1u);
    back.m_BranchList2.clear(); // the read copy is not owned by a document
    dp.m_BranchList2.clear();

    // Older records written by hand after the element's own record.
    struct Case
    {
        int nVersion;
        float fWantBranchLength, fWantKakudo;
        int nWantForm2, bWantDwell;
        float fWantEdgeOffset; // made from the angle and the width before it was stored
    };
    for (const Case& c : {Case{1, 0.8f, 90.0f, 1, 1, 0.2f}, Case{3, 1.0f, 45.0f, 1, 1, 0.0828427f},
                          Case{6, 1.0f, 45.0f, 1, 1, 0.0f}})
    {
        CGLElement plain;
        plain.m_fLength = 3.0f;
        plain.m_fWidth = 0.4f;
        CArchive ar;
        plain.Serialize(ar);
        ar << static_cast<std::int32_t>(c.nVersion);
        ar << 0.5f << static_cast<std::int32_t>(4); // speed and old form code
        ar << std::string("BC") << 1.0f << std::int32_t(1) << std::int32_t(98) << std::int32_t(1)
           << std::string("DEST") << std::int32_t(0) << std::int32_t(0) << 2.0f;
        if (c.nVersion >= 2)
            ar << 45.0f;
        if (c.nVersion >= 3)
            ar << std::int32_t(0) << 0.0f;
        if (c.nVersion >= 4)
            ar << 0.0f;
        if (c.nVersion >= 5)
            ar << std::int32_t(0);
        if (c.nVersion >= 6)
            ar << std::int32_t(2);
        CGLDecisionPointConveyer old;
        CArchive rd(ar.GetBuffer());
        old.Serialize(rd);
        LeaveLoadedToTest(rd);
        EXPECT_FLOAT_EQ(old.m_fBranchLength, c.fWantBranchLength) << c.nVersion;
        EXPECT_FLOAT_EQ(old.m_fKakudo, c.fWantKakudo) << c.nVersion;
        EXPECT_EQ(old.m_nForm, 0) << c.nVersion;
        EXPECT_EQ(old.m_nForm2, c.nWantForm2) << c.nVersion;
        EXPECT_EQ(old.m_bDwellAtBranch, c.bWantDwell) << c.nVersion;
        EXPECT_FLOAT_EQ(old.m_fCycleTime, 2.0f) << c.nVersion;
        EXPECT_FLOAT_EQ(old.m_fSpeed, 0.5f) << c.nVersion;
        EXPECT_FLOAT_EQ(old.m_fBranchPosition, 1.5f) << c.nVersion;
        EXPECT_EQ(old.m_strOldDestination, "DEST") << c.nVersion;
        EXPECT_NEAR(old.m_fEdgeOffset, c.fWantEdgeOffset, 1e-6) << c.nVersion;
        EXPECT_EQ(old.m_bUseEdgeOffset, 1) << c.nVersion;
        EXPECT_FLOAT_EQ(old.m_fEdgeOffset2, c.fWantEdgeOffset) << c.nVersion;
        EXPECT_EQ(old.m_bOldArchive, 1) << c.nVersion;
        // The plain conditions became branch 1's rule group, all three rows (rule mode 0).
        std::vector<CDepalRule*>& rules = old.m_pBranchLogic->GetRules(1);
        ASSERT_EQ(rules.size(), 1u);
        EXPECT_TRUE(old.m_pBranchLogic->IsFirstInUse());
        EXPECT_EQ(rules[0]->m_strName, "Set1_1");
        ASSERT_EQ(rules[0]->GetRowCount(), 3);
        const std::vector<std::string> row1 = {
            "Rule1", "", LoadResourceString(877), LoadResourceString(12076), "BC", "true"};
        EXPECT_EQ(rules[0]->GetRowTexts(0), row1);
        EXPECT_EQ(rules[0]->GetRowTexts(1)[4], "DEST");
        EXPECT_EQ(rules[0]->GetRowTexts(1)[5], "false");
        EXPECT_EQ(rules[0]->GetRowTexts(2)[0], "Rule3");
        EXPECT_EQ(rules[0]->GetRowTexts(2)[3], LoadResourceString(873));
        EXPECT_EQ(rules[0]->GetRowTexts(2)[4], "98");
    }

    // A newer version is refused as an archive error.
    CGLElement plain;
    CArchive ar;
    plain.Serialize(ar);
    ar << static_cast<std::int32_t>(25);
    CGLDecisionPointConveyer newer;
    CArchive rd(ar.GetBuffer());
    EXPECT_ANY_THROW(newer.Serialize(rd));
    LeaveLoadedToTest(rd);
}

// The first records held one form code that also coded the surface: codes below 4 are the
// Form, 4 and 5 a plain form with surface 1 or 2, and any larger code (the word is unsigned:
// -1 is the largest) leaves both as they were.
TEST(CGLDecisionPointConveyer, OldFormCodesOfTheFirstRecords)
{
    struct Case
    {
        std::int32_t nCode;
        int nWantForm, nWantForm2;
    };
    for (const Case& c : {Case{0, 0, 1}, Case{2, 2, 1}, Case{3, 3, 1}, Case{4, 0, 1}, Case{5, 0, 2},
                          Case{6, 1, 1}, Case{9, 1, 1}, Case{-1, 1, 1}})
    {
        CGLElement plain;
        plain.m_nForm = 1; // the element's own part gives Form 1 first
        CArchive ar;
        plain.Serialize(ar);
        ar << std::int32_t(6) << 0.5f << c.nCode;
        ar << std::string("BC") << 1.0f << std::int32_t(1) << std::int32_t(98) << std::int32_t(0)
           << std::string("") << std::int32_t(0) << std::int32_t(0) << 0.0f;
        ar << 90.0f << std::int32_t(0) << 0.0f << 0.0f << std::int32_t(0) << std::int32_t(2);
        CGLDecisionPointConveyer old;
        old.m_nForm2 = 1; // a surface the record does not name stays
        CArchive rd(ar.GetBuffer());
        old.Serialize(rd);
        LeaveLoadedToTest(rd);
        EXPECT_EQ(old.m_nForm, c.nWantForm) << c.nCode;
        EXPECT_EQ(old.m_nForm2, c.nWantForm2) << c.nCode;
        EXPECT_FLOAT_EQ(old.m_fSpeed, 0.5f) << c.nCode;
    }
}

// A version-12 record: the old rule mode picks which plain condition becomes a row of
// "Set1_1", and a finish-branch setting of 0 or 1 adds the "RuleBunkiKan1" row keyed by the two
// finish branch numbers (when both are above 0). A turned branch reads as turned by 90 degrees.
TEST(CGLDecisionPointConveyer, OldConditionsBecomeRowsByTheRuleMode)
{
    struct Case
    {
        int nMode, nBunkiKan, nFinish1, nFinish2;
        std::vector<std::vector<std::string>> rows;
    };
    const std::string info = LoadResourceString(877);
    const std::string finish = LoadResourceString(867);
    const Case cases[] = {
        {1,
         1,
         3,
         4,
         {{"Rule1", "", info, LoadResourceString(12076), "BC", "true"},
          {"RuleBunkiKan1", "", finish, LoadResourceString(866), "3-4", "false"}}},
        {2,
         0,
         3,
         0,
         {{"Rule1", "", info, LoadResourceString(11487), "DEST", "false"},
          {"RuleBunkiKan1", "", finish, LoadResourceString(865), "", "false"}}},
        {3, 2, 3, 4, {{"Rule1", "", info, LoadResourceString(873), "7", ""}}},
    };
    for (const Case& c : cases)
    {
        CGLElement plain;
        plain.m_fLength = 3.0f;
        plain.m_fWidth = 0.4f;
        CArchive ar;
        plain.Serialize(ar);
        ar << std::int32_t(12) << std::string("BC") << 1.0f << std::int32_t(1) << std::int32_t(7)
           << std::int32_t(1) << std::string("DEST") << std::int32_t(0) << std::int32_t(0) << 0.0f;
        ar << 60.0f << std::int32_t(0) << 0.0f << 0.05f << std::int32_t(0)
           << std::int32_t(c.nBunkiKan);
        // forms, dwell, load limit, gap, turning on with its angle
        ar << std::int32_t(0) << std::int32_t(0) << 0.0f << std::int32_t(0) << std::int32_t(0)
           << std::int32_t(0) << 0.03f << std::int32_t(1) << 30.0f;
        ar << std::int32_t(1);                                      // edge offset in use
        ar << std::int32_t(0) << 1.0f << 1.0f << 1.0f;              // random split off
        ar.WriteCount(0);                                           // no loads on branch 2
        ar << std::int32_t(c.nFinish1) << std::int32_t(c.nFinish2); // finish branches
        ar << std::int32_t(8) << std::int32_t(c.nMode);             // station 2, rule mode
        CGLDecisionPointConveyer old;
        CArchive rd(ar.GetBuffer());
        old.Serialize(rd);
        LeaveLoadedToTest(rd);
        EXPECT_EQ(old.m_bOldArchive, 1) << c.nMode;
        EXPECT_FLOAT_EQ(old.m_fTurnedLengthAngle, 90.0f) << c.nMode;
        EXPECT_FLOAT_EQ(old.m_fEdgeOffset2, 0.05f) << c.nMode;
        EXPECT_FLOAT_EQ(old.m_fBranchPosition, 1.5f) << c.nMode;
        EXPECT_EQ(old.m_nStationNumber2, 8) << c.nMode;
        std::vector<CDepalRule*>& rules = old.m_pBranchLogic->GetRules(1);
        ASSERT_EQ(rules.size(), 1u) << c.nMode;
        EXPECT_EQ(rules[0]->m_strName, "Set1_1");
        EXPECT_TRUE(old.m_pBranchLogic->IsFirstInUse());
        EXPECT_TRUE(old.m_pBranchLogic->GetRules(2).empty());
        ASSERT_EQ(rules[0]->GetRowCount(), static_cast<int>(c.rows.size())) << c.nMode;
        for (int i = 0; i < rules[0]->GetRowCount(); ++i)
            EXPECT_EQ(rules[0]->GetRowTexts(i), c.rows[i]) << c.nMode << " row " << i;
    }
}

TEST(CGLDecisionPointConveyer, CommandsAndTheFinishBranchReport)
{
    CDecisionModel model;
    CGLDecisionPointConveyer& dp = *model.m_pDp;
    auto* pFirst = model.Add(new CTestPartner("IP1"));
    auto* pSecond = model.Add(new CTestPartner("IP2"));
    dp.AddNeighbour("IP1", pFirst);
    dp.AddNeighbour("IP2", pSecond);
    auto message = [](const char* pszCommand, const char* pszEvent, const char* pszOrigin)
    {
        auto* p = new CMessage;
        p->SetCommand(pszCommand);
        p->SetEventName(pszEvent);
        p->SetOriginName(pszOrigin);
        p->SetSenderName(pszOrigin);
        return p;
    };
    CTestLoad load("L");
    EXPECT_EQ(dp.ReportFinishBranch("FinishBranch", &load), 0); // nobody subscribed
    dp.ExecuteCommand(message("SetReportEvent", "FinishBranch", "IP1"));
    dp.ExecuteCommand(message("SetReportEvent", "FinishBranch", "IP2"));
    dp.ExecuteCommand(message("AddBox", "", "IP1")); // freed, no answer
    dp.ExecuteCommand(message("GetValue", "", "IP1"));
    EXPECT_EQ(dp.m_WorkList.size(), 0u);
    EXPECT_EQ(dp.ReportFinishBranch("ArrivedBox", &load), 0);
    EXPECT_EQ(dp.ReportFinishBranch("FinishBranch", &load), 1);
    ASSERT_EQ(pFirst->m_Received.size(), 1u); // the first subscriber only
    EXPECT_TRUE(pSecond->m_Received.empty());
    const CMessage& report = *pFirst->m_Received[0];
    EXPECT_EQ(report.GetCommand(), "ReportEvent");
    EXPECT_EQ(report.GetSenderName(), "DP");
    EXPECT_EQ(report.GetIntParam("PartType"), 0);
    EXPECT_EQ(report.GetIntParam("BranchStatus"), 0);
    EXPECT_EQ(report.FindParam("PartID")->GetString(), "");
    // A load of part type 1 is named by its first part id, any other by its second.
    struct CPartLoad : CTestLoad
    {
        explicit CPartLoad(int nType) : CTestLoad("P"), m_nType(nType) {}
        int GetPartType() override { return m_nType; }
        int GetBranchStatus() override { return 4; }
        std::string GetLoadInfo1() override { return "ID1"; }
        std::string GetLoadInfo2() override { return "ID2"; }
        int m_nType;
    };
    for (int nType : {1, 2})
    {
        CPartLoad part(nType);
        EXPECT_EQ(dp.ReportFinishBranch("FinishBranch", &part), 1);
        const CMessage& r = *pFirst->m_Received.back();
        EXPECT_EQ(r.GetIntParam("PartType"), nType);
        EXPECT_EQ(r.GetIntParam("BranchStatus"), 4);
        EXPECT_EQ(r.FindParam("PartID")->GetString(), nType == 1 ? "ID1" : "ID2");
    }
    EXPECT_EQ(pFirst->m_Received.size(), 3u);
    // Any other event comes back to its origin as an error.
    dp.ExecuteCommand(message("SetReportEvent", "ArrivedBox", "IP2"));
    ASSERT_EQ(pSecond->m_Received.size(), 1u);
    const CMessage& error = *pSecond->m_Received[0];
    EXPECT_EQ(error.GetCommand(), "Error(SetReportEvent)");
    EXPECT_EQ(error.GetStringParam("ErrorInfo"), "Unknown Report Event");
    EXPECT_EQ(error.GetSenderName(), "DP");
    EXPECT_EQ(error.GetText3(), "IP2");
    EXPECT_EQ(dp.m_MessageQueue.size(), 2u);
}

// Every load class of the system reports part type 0, branch status 0 and an empty part id.
TEST(CGLDecisionPointConveyer, TheFinishBranchReportOfEachRealLoadCarriesNoPartData)
{
    CGLDecisionPointConveyer dp;
    dp.m_strName = "DP";
    CTestPartner partner("IP1");
    dp.AddNeighbour("IP1", &partner);
    auto* pSubscribe = new CMessage;
    pSubscribe->SetCommand("SetReportEvent");
    pSubscribe->SetEventName("FinishBranch");
    pSubscribe->SetOriginName("IP1");
    dp.ExecuteCommand(pSubscribe);
    CGLBox box;
    CGLPallet pallet;
    CGLOricon oricon;
    for (CGLElement* pLoad : {static_cast<CGLElement*>(&box), static_cast<CGLElement*>(&pallet),
                              static_cast<CGLElement*>(&oricon)})
    {
        ASSERT_EQ(dp.ReportFinishBranch("FinishBranch", pLoad), 1);
        const CMessage& report = *partner.m_Received.back();
        EXPECT_EQ(report.GetCommand(), "ReportEvent");
        EXPECT_EQ(report.GetIntParam("PartType"), 0);
        EXPECT_EQ(report.GetIntParam("BranchStatus"), 0);
        EXPECT_EQ(report.GetStringParam("PartID"), "");
    }
    EXPECT_EQ(partner.m_Received.size(), 3u);
}

// The FinishBranch report is traced with the load's branch status and then its name; the run
// reset leaves the subscription in place, so the next run's report reaches the same subscriber.
TEST(CGLDecisionPointConveyer, TheFinishBranchReportIsTracedAndItsSubscriberOutlivesTheRunReset)
{
    CTestDocServices doc;
    CGLDecisionPointConveyer dp;
    dp.m_strName = "DP";
    dp.SetDocument(&doc);
    CTestPartner partner("IP1");
    dp.AddNeighbour("IP1", &partner);
    auto* pSubscribe = new CMessage;
    pSubscribe->SetCommand("SetReportEvent");
    pSubscribe->SetEventName("FinishBranch");
    pSubscribe->SetOriginName("IP1");
    dp.ExecuteCommand(pSubscribe);
    CTestLoad load("PART7"); // every load answers branch status 0
    ASSERT_EQ(dp.ReportFinishBranch("FinishBranch", &load), 1);
    ASSERT_EQ(doc.m_Trace.size(), 1u);
    EXPECT_EQ(doc.m_Trace[0].m_strText, " Report Event Finish Branch Branch Status 0PART7");
    EXPECT_EQ(doc.m_Trace[0].m_pElement, &dp);

    EXPECT_EQ(dp.ResetForRun(), 1);
    EXPECT_EQ(dp.ReportFinishBranch("FinishBranch", &load), 1);
    EXPECT_EQ(partner.m_Received.size(), 2u);
}

TEST(CGLDecisionPointConveyer, ValuesPlcPointsAndSmallAnswers)
{
    CDecisionModel model;
    CGLDecisionPointConveyer& dp = *model.m_pDp;
    model.Place("A", 1.6f, 0.4f);
    model.Place("B", 1.0f, 0.4f);
    dp.m_ChildList.push_back(model.AddLoad("C"));
    CMessageParam count;
    ASSERT_EQ(dp.GetValue("ChildCount", count), 1);
    EXPECT_EQ(count.GetInt(), 2);
    EXPECT_EQ(dp.GetWorkCount(), 3);
    dp.m_BranchList2.push_back(model.AddLoad("D")); // branch 2's loads count as well
    EXPECT_EQ(dp.GetWorkCount(), 4);
    dp.m_BranchList2.clear();
    dp.m_ChildList.clear();
    CMessageParam unknown;
    EXPECT_EQ(dp.GetValue("NoSuchValue", unknown), 0);

    // Output points drive the control word; the trigger points only on their active level.
    EXPECT_EQ(dp.ReadPLCPoint(1000021, 1), 1);
    EXPECT_NE(dp.m_nControlWord & 0x400u, 0u);
    EXPECT_EQ(dp.ReadPLCPoint(1000021, 0), 0);
    EXPECT_EQ(dp.m_nControlWord & 0x400u, 0u);
    EXPECT_EQ(dp.ReadPLCPoint(1000062, 1), 1);
    EXPECT_NE(dp.m_nControlWord & 0x4000u, 0u);
    EXPECT_EQ(dp.ReadPLCPoint(1000063, 0), 0);
    EXPECT_NE(dp.m_nControlWord & 0x4000u, 0u);
    EXPECT_EQ(dp.ReadPLCPoint(1000063, 1), 1);
    EXPECT_EQ(dp.m_nControlWord & 0x4000u, 0u);
    EXPECT_EQ(dp.ReadPLCPoint(1000031, 1), -1); // an input
    // Inputs: pusher back while idle, fully out in states 2 and 3.
    EXPECT_EQ(dp.GetPLCSignalBit(1000031), 1);
    EXPECT_EQ(dp.GetPLCSignalBit(1000052), 0);
    dp.m_nPusherState = 2;
    EXPECT_EQ(dp.GetPLCSignalBit(1000031), 0);
    EXPECT_EQ(dp.GetPLCSignalBit(1000052), 1);
    EXPECT_EQ(dp.GetPLCSignalBit(1000021), -1);
    dp.m_nPusherState = 0;

    struct Case
    {
        int nSide, nKind, nOutlets;
    };
    for (const Case& c : {Case{1, 6, 1}, Case{2, 7, 1}, Case{3, 9, 2}, Case{5, 8, 1}})
    {
        dp.m_nRightLeft = c.nSide;
        int nIn = -1, nOut = -1;
        EXPECT_TRUE(dp.GetConnectionCounts(&nIn, &nOut));
        EXPECT_EQ(dp.GetShapeKind(), c.nKind);
        EXPECT_EQ(nIn, 0);
        EXPECT_EQ(nOut, c.nOutlets);
    }
    // The element's side and branch-angle operations serve the form and the angle.
    CGLElement& element = dp;
    element.SetRightLeft(CGLDecisionPointConveyer::SIDE_CROSS);
    EXPECT_EQ(element.GetRightLeft(), CGLDecisionPointConveyer::SIDE_CROSS);
    EXPECT_EQ(dp.GetShapeKind(), 9);
    element.SetBranchAngle(45.0f);
    EXPECT_FLOAT_EQ(element.GetBranchAngle(), 45.0f);
    element.SetBranchAngle(90.0f);
    element.SetRightLeft(CGLDecisionPointConveyer::SIDE_RIGHT);
    dp.SetKakudo(0.0f); // refused: the geometry divides by its sine
    EXPECT_FLOAT_EQ(dp.m_fKakudo, 90.0f);
    EXPECT_FLOAT_EQ(dp.GetDimensionOffset2(1, 10, 200.0f), 0.0f);
    EXPECT_FLOAT_EQ(dp.m_fKakudo, 90.0f); // beyond 180: refused as well
}

// The dimension handles' limits (width 0.4, length 2.1) and the fields the handles 7 to 10 and
// 15 read and write, as the dimension editing asks them.
TEST(CGLDecisionPointConveyer, DimensionHandleLimitsAndFields)
{
    CGLDecisionPointConveyer dp;
    dp.m_fLength = 2.1f;
    dp.m_fWidth = 0.4f;
    struct SLimit
    {
        int nKind;
        float fLower, fUpper;
    };
    const SLimit aLimits[] = {{1, 0.4f, 50.0f},   {2, 0.1f, 2.1f},  {3, 0.1f, 10.0f},
                              {7, 0.4f, 25.0f},   {8, 0.4f, 25.0f}, {9, 0.4f, 50.0f},
                              {10, 10.0f, 90.0f}, {15, 0.4f, 50.0f}};
    for (const SLimit& l : aLimits)
    {
        EXPECT_FLOAT_EQ(dp.GetDimensionOffset(l.nKind, 0), l.fLower) << l.nKind;
        EXPECT_FLOAT_EQ(dp.GetDimensionOffset(l.nKind, 1), l.fUpper) << l.nKind;
    }
    struct SField
    {
        int nKind;
        float CGLDecisionPointConveyer::*pField;
        float fValue;
    };
    using D = CGLDecisionPointConveyer;
    const SField aFields[] = {{7, &D::m_fBranchPosition, 0.7f},
                              {8, &D::m_fBranchPosition2, 1.3f},
                              {9, &D::m_fBranchLength, 0.9f},
                              {10, &D::m_fKakudo, 60.0f},
                              {15, &D::m_fBranchLength2, 1.1f}};
    for (const SField& f : aFields)
    {
        EXPECT_FLOAT_EQ(GetSetShapeValue(1, f.nKind, f.fValue, &dp), 0.0f) << f.nKind;
        EXPECT_FLOAT_EQ(dp.*f.pField, f.fValue) << f.nKind;
        EXPECT_FLOAT_EQ(GetSetShapeValue(0, f.nKind, 0.0f, &dp), f.fValue) << f.nKind;
    }
}

// The branch angle is the user's to choose short of running along the main line: 120 degrees
// set as the property is kept and its loads still take the branch, and a size edit undone gives
// back that angle and a branch lane shorter than the width as they were.
TEST(CGLDecisionPointConveyer, AnObtuseAngleAndAShortBranchAreKeptAndSurviveASizeUndo)
{
    CDecisionModel model;
    CGLDecisionPointConveyer& dp = *model.m_pDp;
    auto set = [&](const char* pszName, float f)
    {
        CMessageParam param;
        param.SetFloat(f);
        dp.SetValue(pszName, param);
    };
    set("Kakudo", 120.0f);
    set("Kakudo", 180.0f); // along the main line: refused
    set("Kakudo", 0.0f);
    CMessageParam angle;
    ASSERT_EQ(dp.GetValue("Kakudo", angle), 1);
    EXPECT_FLOAT_EQ(static_cast<float>(angle.GetDouble()), 120.0f);

    set("BranchLength", 0.3f);
    model.m_doc.BeginUndoGroup();
    model.m_doc.RecordUndoCommand(&dp, UNDO_SIZE);
    GetSetShapeValue(1, 2, 0.6f, &dp); // the width, as the size dialog sets it
    model.m_doc.CommitUndoGroup();
    ASSERT_TRUE(model.m_doc.Undo());
    EXPECT_FLOAT_EQ(dp.m_fWidth, 0.4f);
    EXPECT_FLOAT_EQ(dp.GetKakudo(), 120.0f);
    EXPECT_FLOAT_EQ(dp.GetBranchLength(), 0.3f);

    model.Offer("A", DP_LOAD_BRANCH1);
    model.Step(100);
    EXPECT_EQ(model.m_pBranch->m_Arrived.size(), 1u);
}

// Setting the length puts the branch in the middle; a size edit undone and redone still gives
// back the branch where the user had put it, off the middle, in both directions.
TEST(CGLDecisionPointConveyer, ASizeEditUndoneAndRedoneKeepsTheBranchWhereItWas)
{
    CDecisionModel model;
    CGLDecisionPointConveyer& dp = *model.m_pDp;
    dp.SetLength(3.0f);
    dp.SetBranchPosition(0.8f);
    dp.SetBranchPosition2(2.1f);
    model.m_doc.BeginUndoGroup();
    model.m_doc.RecordUndoCommand(&dp, UNDO_SIZE);
    GetSetShapeValue(1, 2, 0.6f, &dp); // the width, as the size dialog sets it
    model.m_doc.CommitUndoGroup();
    for (const bool bRedo : {false, true, false})
    {
        SCOPED_TRACE(bRedo ? "redo" : "undo");
        ASSERT_TRUE(bRedo ? model.m_doc.Redo() : model.m_doc.Undo());
        EXPECT_FLOAT_EQ(dp.m_fWidth, bRedo ? 0.6f : 0.4f);
        EXPECT_FLOAT_EQ(dp.m_fLength, 3.0f);
        EXPECT_FLOAT_EQ(dp.GetBranchPosition(), 0.8f);
        EXPECT_FLOAT_EQ(dp.GetBranchPosition2(), 2.1f);
    }
}

TEST(CGLDecisionPointConveyer, PropertiesAndTypeDefaults)
{
    CTempProfile profile;
    {
        CGLDecisionPointConveyer dp; // the file is made and the section written
        const std::string strText = profile.Read();
        ASSERT_NE(strText.find("[R_DecisionPointConveyer]"), std::string::npos);
        for (const char* psz :
             {"Speed=48.000000", "MainLine=1\r", "SubLine=1\r", "Form_1=1\r", "BranchRotation="})
            EXPECT_NE(strText.find(psz), std::string::npos) << psz;
        EXPECT_EQ(strText.find("SubLine2"), std::string::npos);
    }
    {
        // An absent Speed is written from the element; the other keys are read.
        std::ofstream(profile.m_strPath) << "[R_DecisionPointConveyer]\nMainLine=3\nForm_2=3\n";
        CGLDecisionPointConveyer dp;
        EXPECT_FLOAT_EQ(dp.m_fMainRatio, 3.0f);
        EXPECT_EQ(dp.m_nForm2, 2);
        EXPECT_NE(profile.Read().find("Speed=48.000000"), std::string::npos);
    }
    // The file's branch angle goes through the angle's setter: one along the main line (0 or
    // 180) is refused and the element keeps its 90.
    for (const auto& [pszAngle, fWant] : {std::pair{"45", 45.0f}, std::pair{"135", 135.0f},
                                          std::pair{"0", 90.0f}, std::pair{"180", 90.0f}})
    {
        std::ofstream(profile.m_strPath)
            << "[R_DecisionPointConveyer]\nBranchAngle=" << pszAngle << "\n";
        CGLDecisionPointConveyer dp;
        EXPECT_FLOAT_EQ(dp.GetKakudo(), fWant) << pszAngle;
    }
    // The cross form's dimension group names its two branch lengths.
    CGLDecisionPointConveyer cross;
    cross.m_nRightLeft = CGLDecisionPointConveyer::SIDE_CROSS;
    CPropertyList list;
    cross.GetStandardProperties(list);
    ASSERT_EQ(list.Find("Dimention"), 0);
    std::string strNames;
    for (CGLElementParamProperty* p : *GetChildProperties(list.GetAt(0)))
        strNames += p->GetName() + ",";
    EXPECT_EQ(strNames,
              "Start_Length,LBranch_Length,RBranch_Length,End_Length,Height,Width,Angle,");
    EXPECT_EQ(list.Find("Form2"), list.Find("Form") + 1);
}

TEST(CGLDecisionPointConveyer, LeftTAndCrossForms)
{
    CTempProfile profile;
    std::ofstream(profile.m_strPath) << "[R_DecisionPointConveyer]\nForm_1=3\n";
    CGLLeftDecisionPointConveyer left;
    EXPECT_EQ(left.m_nRightLeft, CGLDecisionPointConveyer::SIDE_LEFT);
    EXPECT_EQ(left.GetShapeKind(), 7);
    EXPECT_EQ(left.m_nKind, 20);
    EXPECT_EQ(left.m_nForm, 2); // the right form's defaults
    CGLTDecisionPointConveyer t;
    EXPECT_EQ(t.m_nForm, 0);
    EXPECT_EQ(t.GetShapeKind(), 8);
    CGLDecisionPointConveyer3 cross;
    EXPECT_EQ(cross.m_nStationNumber, 98);
    EXPECT_EQ(cross.m_strBarCode2, "barcode000");
    EXPECT_EQ(cross.m_nBunkiKan, 3);
    EXPECT_EQ(cross.m_nKind, 22);
    EXPECT_NE(profile.Read().find("[Cross_DecisionPointConveyer]"), std::string::npos);

    // The cross form's own part: written as the newest, an old one keeps branch 2's loads.
    cross.m_strDestination2 = "D2";
    CArchive out;
    cross.Serialize(out);
    CGLDecisionPointConveyer3 back;
    CArchive in(out.GetBuffer());
    back.Serialize(in);
    LeaveLoadedToTest(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(back.m_strDestination2, "D2");
    CGLDecisionPointConveyer plain;
    CArchive old;
    plain.Serialize(old);
    old << std::int32_t(1) << std::string("B2") << std::int32_t(1) << std::string("")
        << std::int32_t(0);
    old << std::uint16_t(0); // the dropped element reference: none
    CTestLoad load("ON_BRANCH2");
    old.WriteObjectList(CElementList{&load});
    CGLDecisionPointConveyer3 read;
    CArchive rd(old.GetBuffer());
    read.Serialize(rd);
    LeaveLoadedToTest(rd);
    EXPECT_EQ(rd.GetBytesLeft(), 0u);
    EXPECT_EQ(read.m_strBarCode2, "B2");
    ASSERT_EQ(read.m_BranchList2.size(), 1u);
    EXPECT_EQ(read.m_BranchList2[0]->m_strName, "ON_BRANCH2");
    read.m_BranchList2.clear();
    // Its old conditions became two groups; BunkiKan 2 makes no finish-branch row.
    ASSERT_EQ(read.m_pBranchLogic->GetRules(2).size(), 1u);
    EXPECT_EQ(read.m_pBranchLogic->GetRules(2)[0]->m_strName, "Set2_1");
    EXPECT_EQ(read.m_pBranchLogic->GetRules(2)[0]->GetRowTexts(0)[4], "B2");
    ASSERT_EQ(read.m_pBranchLogic->GetRules(1).size(), 1u);
    EXPECT_EQ(read.m_pBranchLogic->GetRules(1)[0]->GetRowCount(), 3);
}

// A cross record whose own part is of version 3 builds both rule lists from the old
// conditions: branch 2's group from the second set and the second station number, and, with the
// finish-branch setting 1, the "RuleBunkiKan1" row keyed by the finish branches in both groups.
TEST(CGLDecisionPointConveyer, AnOldCrossRecordGivesBothRuleListsTheirFinishBranchRow)
{
    CGLDecisionPointConveyer plain;
    plain.m_nBunkiKan = 1;
    plain.m_nFinishBranchNo1 = 2;
    plain.m_nFinishBranchNo2 = 5;
    plain.m_nStationNumber2 = 12;
    CArchive old;
    plain.Serialize(old);
    old << std::int32_t(3) << std::string("B2") << std::int32_t(1) << std::string("D2")
        << std::int32_t(0);
    CGLDecisionPointConveyer3 read;
    CArchive rd(old.GetBuffer());
    read.Serialize(rd);
    LeaveLoadedToTest(rd);
    EXPECT_EQ(rd.GetBytesLeft(), 0u);
    const std::vector<std::string> finish = {
        "RuleBunkiKan1", "", LoadResourceString(867), LoadResourceString(866), "2-5", "false"};
    for (int nKind : {1, 2})
    {
        std::vector<CDepalRule*>& rules = read.m_pBranchLogic->GetRules(nKind);
        ASSERT_EQ(rules.size(), 1u) << nKind;
        EXPECT_EQ(rules[0]->m_strName, nKind == 1 ? "Set1_1" : "Set2_1");
        ASSERT_EQ(rules[0]->GetRowCount(), 4) << nKind;
        EXPECT_EQ(rules[0]->GetRowTexts(3), finish) << nKind;
    }
    EXPECT_TRUE(read.m_pBranchLogic->IsFirstInUse());
    std::vector<CDepalRule*>& second = read.m_pBranchLogic->GetRules(2);
    EXPECT_EQ(second[0]->GetRowTexts(0)[4], "B2");
    EXPECT_EQ(second[0]->GetRowTexts(0)[5], "true");
    EXPECT_EQ(second[0]->GetRowTexts(1)[4], "D2");
    EXPECT_EQ(second[0]->GetRowTexts(2)[4], "12");
}

TEST(CGLDecisionPointConveyer, ConnectionPointsPortsAndLoadPoints)
{
    using D = CGLDecisionPointConveyer;
    CDecisionModel model;
    D& dp = *model.m_pDp;
    dp.SetLocalPosition(10.0f, 0.5f, 5.0f);
    const float H = 0.5f + 0.7f;
    float x = 0.0f, h = 0.0f, z = 0.0f;
    auto expectPoint = [&](float ex, float eh, float ez)
    {
        EXPECT_NEAR(x, ex, 1e-5f);
        EXPECT_NEAR(h, eh, 1e-5f);
        EXPECT_NEAR(z, ez, 1e-5f);
    };
    // Right form at 90 degrees: branch 1 ends 1.05 to the right of the branch point.
    ASSERT_EQ(dp.GetPosition(0, &x, &h, &z), 1);
    expectPoint(11.05f, H, 5.0f);
    ASSERT_EQ(dp.GetPosition(1, &x, &h, &z), 1);
    expectPoint(10.0f, H, 6.05f);
    EXPECT_EQ(dp.GetPosition(2, &x, &h, &z), 0);
    EXPECT_EQ(dp.GetLastConnectionPoint(), 2);
    dp.GetEndFacing(model.m_pBranch, &x, &h, &z);
    expectPoint(10.0f, H, 6.05f);
    dp.GetEndFacing(model.m_pMain, &x, &h, &z);
    expectPoint(11.05f, H, 5.0f);
    ASSERT_EQ(dp.GetEndPosition(0, &x, &h, &z), 1);
    expectPoint(8.95f, H, 5.0f);
    dp.GetLabelPosition(&x, &h, &z);
    expectPoint(10.0f, H, 5.0f);
    EXPECT_NEAR(dp.GetWorldPositionY(0), 6.05f, 1e-5f);
    EXPECT_FLOAT_EQ(dp.GetWorldPositionY(1), 0.0f); // no branch 2

    // A load at 0.5 on branch 1: 0.5 right of the branch point, on the deck; in Form 4 ahead
    // of it on the lane beside the main line.
    CTestLoad* pLoad = model.AddLoad("L");
    pLoad->SetLocalX(0.5f);
    pLoad->m_fPositionZ = 0.1f;
    dp.m_ChildList.push_back(pLoad);
    double dx = 0.0, dh = 0.0, dz = 0.0;
    dp.GetPositionAsDouble(pLoad, &dx, &dh, &dz);
    EXPECT_NEAR(dx, 10.0, 1e-5);
    EXPECT_NEAR(dh, H + 0.013333334 + 0.1, 1e-5);
    EXPECT_NEAR(dz, 5.5, 1e-5);
    dp.m_nForm = D::FORM_SIDE_PUSHER;
    dp.m_fPushStroke = 0.8f;
    dp.GetInletPointFor(pLoad, &dx, &dh, &dz); // one load length ahead
    EXPECT_NEAR(dx, 10.9, 1e-5);
    EXPECT_NEAR(dz, 5.8, 1e-5);
    ASSERT_EQ(dp.GetPosition(1, &x, &h, &z), 1);
    expectPoint(11.05f, H, 5.8f);
    dp.m_ChildList.clear();
    dp.m_nForm = 0;

    // Main-line lanes by the branch point; a load it does not carry is on none.
    model.Place("A", 0.3f, 0.4f);
    model.Place("B", 1.5f, 0.4f);
    EXPECT_EQ(dp.WhichLane(dp.m_WorkList[0]), 3);
    EXPECT_EQ(dp.WhichLane(dp.m_WorkList[1]), 0);
    EXPECT_EQ(dp.WhichLane(pLoad), -1);

    // Turned a quarter to the left, the outlet lies towards -z.
    dp.m_fRotationZ = 90.0f;
    ASSERT_EQ(dp.GetPosition(0, &x, &h, &z), 1);
    expectPoint(10.0f, H, 3.95f);
    dp.m_fRotationZ = 0.0f;

    // Local ports by form: position, height, across, turn.
    struct Case
    {
        int nSide, nForm, k;
        bool bPort;
        float x, z, fTurn;
    };
    const Case cases[] = {
        {D::SIDE_RIGHT, 0, 0, true, 1.05f, 0.0f, 0.0f},
        {D::SIDE_RIGHT, 0, 1, true, 0.0f, 1.05f, -90.0f},
        {D::SIDE_RIGHT, 0, 2, false, 0, 0, 0},
        {D::SIDE_LEFT, 0, 1, true, 0.0f, -1.05f, 90.0f},
        {D::SIDE_RIGHT, D::FORM_SIDE_PUSHER, 1, true, 1.05f, 0.8f, 0.0f},
        {D::SIDE_CROSS, 0, 2, true, 0.0f, -1.05f, 90.0f},
        {D::SIDE_T, 0, 0, true, 0.0f, -1.05f, 90.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.nSide << " " << c.nForm << " " << c.k);
        dp.SetRightLeft2(c.nSide);
        dp.m_nForm = c.nForm;
        float y = 0.0f, fTurn = 0.0f;
        ASSERT_EQ(dp.GetOutputPort(c.k, x, y, z, fTurn), c.bPort);
        if (!c.bPort)
            continue;
        EXPECT_NEAR(x, c.x, 1e-5f);
        EXPECT_NEAR(z, c.z, 1e-5f);
        EXPECT_FLOAT_EQ(y, 0.7f);
        EXPECT_FLOAT_EQ(fTurn, c.fTurn);
    }
    float y = 0.0f, fTurn = 0.0f;
    ASSERT_TRUE(dp.GetInputPort(0, x, y, z, fTurn));
    EXPECT_FLOAT_EQ(x, -1.05f);
    EXPECT_FLOAT_EQ(fTurn, 180.0f);
    EXPECT_FALSE(dp.GetInputPort(1, x, y, z, fTurn));
}

TEST(CGLDecisionPointConveyer, CarriedLoadPointsFollowTheirLane)
{
    // At 60 degrees (cos 0.5, sin 0.8660254), inlet 1.05 behind the branch point: where a
    // worker or a dimension line finds a carried load, by form, lane and the asked shift.
    using D = CGLDecisionPointConveyer;
    enum ELane
    {
        MAIN,
        BRANCH1,
        BRANCH2
    };
    struct Case
    {
        const char* pszName;
        int nSide, nForm;
        ELane eLane;
        float x;
        int nShift; // 0 the centre, +1 one load length ahead, -1 one behind
        double dX, dZ;
    };
    const double s60 = 0.8660254;
    const Case cases[] = {
        {"main line keeps its offset", D::SIDE_RIGHT, 0, MAIN, 0.5f, 0, -0.55, 0.1},
        {"T before the branch point", D::SIDE_T, 0, MAIN, 0.5f, 0, -0.55, 0.1},
        {"T past it turns left", D::SIDE_T, 0, MAIN, 1.55f, 0, 0.25, -0.5 * s60},
        {"T lane by the own position", D::SIDE_T, 0, MAIN, 1.0f, 1, 0.35, 0.1},
        {"T rear of a turned load", D::SIDE_T, 0, MAIN, 1.95f, -1, 0.25, -0.5 * s60},
        {"right branch", D::SIDE_RIGHT, 0, BRANCH1, 0.5f, 0, 0.25, 0.5 * s60},
        {"left branch", D::SIDE_LEFT, 0, BRANCH1, 0.5f, 0, 0.25, -0.5 * s60},
        {"cross branch 1", D::SIDE_CROSS, 0, BRANCH1, 0.5f, 0, 0.25, 0.5 * s60},
        {"cross branch 2", D::SIDE_CROSS, 0, BRANCH2, 0.5f, 0, 0.25, -0.5 * s60},
        {"left side pusher", D::SIDE_LEFT, D::FORM_SIDE_PUSHER, BRANCH1, 0.5f, 0, 0.5, -0.8},
        {"T pusher at 90", D::SIDE_RIGHT, D::FORM_T_PUSHER, BRANCH1, 0.5f, 0, 0.0, 0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CDecisionModel model;
        D& dp = *model.m_pDp;
        dp.SetKakudo(60.0f);
        dp.SetRightLeft2(c.nSide);
        dp.m_nForm = c.nForm;
        dp.m_fPushStroke = 0.8f;
        CTestLoad* pLoad = model.AddLoad("L");
        pLoad->SetLocalX(c.x);
        pLoad->m_fPositionY = c.eLane == MAIN ? 0.1f : 0.0f;
        pLoad->m_fPositionZ = 0.05f;
        (c.eLane == MAIN      ? dp.m_WorkList
         : c.eLane == BRANCH1 ? dp.m_ChildList
                              : dp.m_BranchList2)
            .push_back(pLoad);
        double x = 0.0, h = 0.0, z = 0.0;
        if (c.nShift > 0)
            dp.GetInletPointFor(pLoad, &x, &h, &z);
        else if (c.nShift < 0)
            dp.GetOutletPointFor(pLoad, &x, &h, &z);
        else
            dp.GetPositionAsDouble(pLoad, &x, &h, &z);
        EXPECT_NEAR(x, c.dX, 1e-5);
        EXPECT_NEAR(h, 0.7 + 0.013333334 + 0.05, 1e-5);
        EXPECT_NEAR(z, c.dZ, 1e-5);
        dp.m_WorkList.clear();
        dp.m_ChildList.clear();
        dp.m_BranchList2.clear();
    }
}

// At 60 degrees (cos 0.5, sin 0.8660254) the forms part ways: where each connection point lies
// in the model for a point standing at (10, 0.5, 5), which neighbour each end faces, the branch
// ends' coordinates by index and the headings of the ports that neighbours snap to. The pusher
// forms lay their branch out at 90 degrees, whatever the stored angle.
TEST(CGLDecisionPointConveyer, ConnectionPointsAndPortsOfEachFormAtSixtyDegrees)
{
    using D = CGLDecisionPointConveyer;
    const double s60 = 0.8660254, H = 0.5 + 0.7;
    struct Case
    {
        const char* pszName;
        int nSide, nForm;
        double outX, outZ, b1X, b1Z; // element frame: along, across (+ to the right)
        float fOutTurn, fBranchTurn;
    };
    const Case cases[] = {
        {"right", D::SIDE_RIGHT, 0, 1.05, 0.0, 0.525, 1.05 * s60, 0.0f, -60.0f},
        {"left", D::SIDE_LEFT, 0, 1.05, 0.0, 0.525, -1.05 * s60, 0.0f, 60.0f},
        {"T turns its outlet left", D::SIDE_T, 0, 0.525, -1.05 * s60, 0.525, 1.05 * s60, 60.0f,
         -60.0f},
        {"cross", D::SIDE_CROSS, 0, 1.05, 0.0, 0.525, 1.05 * s60, 0.0f, -60.0f},
        {"side pusher", D::SIDE_RIGHT, D::FORM_SIDE_PUSHER, 1.05, 0.0, 1.05, 0.8, 0.0f, 0.0f},
        {"T pusher", D::SIDE_T, D::FORM_T_PUSHER, 0.0, -1.05, 0.0, 1.05, 60.0f, -90.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CDecisionModel model;
        D& dp = *model.m_pDp;
        dp.SetLocalPosition(10.0f, 0.5f, 5.0f);
        dp.SetKakudo(60.0f);
        dp.SetRightLeft2(c.nSide);
        dp.m_nForm = c.nForm;
        dp.m_fPushStroke = 0.8f;
        dp.m_fBranchLength2 = 0.7f;
        dp.m_pBranchNextDevice2 = model.Add(new CTestSink("BRANCH2"));
        float x = 0.0f, h = 0.0f, z = 0.0f;
        auto expectAt = [&](double ex, double ez, const char* pszWhat)
        {
            EXPECT_NEAR(x, 10.0 + ex, 1e-5) << pszWhat;
            EXPECT_NEAR(h, H, 1e-5) << pszWhat;
            EXPECT_NEAR(z, 5.0 + ez, 1e-5) << pszWhat;
        };
        ASSERT_EQ(dp.GetPosition(0, &x, &h, &z), 1);
        expectAt(c.outX, c.outZ, "outlet");
        dp.GetEndFacing(model.m_pMain, &x, &h, &z);
        expectAt(c.outX, c.outZ, "facing the main outlet's neighbour");
        ASSERT_EQ(dp.GetPosition(1, &x, &h, &z), 1);
        expectAt(c.b1X, c.b1Z, "branch 1");
        dp.GetEndFacing(model.m_pBranch, &x, &h, &z);
        expectAt(c.b1X, c.b1Z, "facing branch 1's neighbour");
        EXPECT_NEAR(dp.GetWorldPositionX(0), 10.0 + c.b1X, 1e-5);
        EXPECT_NEAR(dp.GetWorldPositionZ(0), H, 1e-5);
        EXPECT_NEAR(dp.GetWorldPositionY(0), 5.0 + c.b1Z, 1e-5);

        // Branch 2 is the cross form's only: elsewhere its neighbour is faced from the outlet.
        const bool bCross = c.nSide == D::SIDE_CROSS;
        EXPECT_EQ(dp.GetPosition(2, &x, &h, &z), bCross ? 1 : 0);
        if (bCross)
        {
            expectAt(0.35, -0.7 * s60, "branch 2");
        }
        dp.GetEndFacing(dp.m_pBranchNextDevice2, &x, &h, &z);
        if (bCross)
        {
            expectAt(0.35, -0.7 * s60, "facing branch 2's neighbour");
        }
        else
        {
            expectAt(c.outX, c.outZ, "a branch-2 link outside the cross form");
        }
        EXPECT_NEAR(dp.GetWorldPositionX(1), bCross ? 10.35 : 0.0, 1e-5);
        EXPECT_NEAR(dp.GetWorldPositionY(1), bCross ? 5.0 - 0.7 * s60 : 0.0, 1e-5);

        float y = 0.0f, fTurn = 0.0f;
        ASSERT_TRUE(dp.GetOutputPort(0, x, y, z, fTurn));
        EXPECT_FLOAT_EQ(fTurn, c.fOutTurn);
        ASSERT_TRUE(dp.GetOutputPort(1, x, y, z, fTurn));
        EXPECT_FLOAT_EQ(fTurn, c.fBranchTurn);
        EXPECT_NEAR(z, c.nForm == D::FORM_SIDE_PUSHER ? 0.8 : c.b1Z, 1e-5);
        EXPECT_EQ(dp.GetOutputPort(2, x, y, z, fTurn), bCross);
        if (bCross)
        {
            EXPECT_NEAR(x, 0.35, 1e-5);
            EXPECT_NEAR(z, -0.7 * s60, 1e-5);
            EXPECT_FLOAT_EQ(fTurn, 60.0f);
        }
    }
}

// An angle within a degree of the main line, set by name, lays the branch and its loads out by
// that angle itself: the branch end, a load on the lane and the end's heading.
TEST(CGLDecisionPointConveyer, ABranchWithinADegreeOfTheLineLiesAtItsOwnAngle)
{
    for (const float fAngle : {0.5f, 179.5f})
    {
        SCOPED_TRACE(fAngle);
        CDecisionModel model;
        CGLDecisionPointConveyer& dp = *model.m_pDp;
        CMessageParam param;
        param.SetFloat(fAngle);
        dp.SetValue("Kakudo", param);
        const double a = fAngle * 3.141592653589793 / 180.0;
        float x = 0.0f, h = 0.0f, z = 0.0f;
        ASSERT_EQ(dp.GetPosition(1, &x, &h, &z), 1);
        EXPECT_NEAR(x, std::cos(a) * 1.05, 1e-5);
        EXPECT_NEAR(z, std::sin(a) * 1.05, 1e-6);
        CTestLoad* pLoad = model.AddLoad("L");
        pLoad->SetLocalX(0.5f);
        dp.m_ChildList.push_back(pLoad);
        double dx = 0.0, dh = 0.0, dz = 0.0;
        dp.GetPositionAsDouble(pLoad, &dx, &dh, &dz);
        EXPECT_NEAR(dx, std::cos(a) * 0.5, 1e-6);
        EXPECT_NEAR(dz, std::sin(a) * 0.5, 1e-6);
        float y = 0.0f, fTurn = 0.0f;
        ASSERT_TRUE(dp.GetOutputPort(1, x, y, z, fTurn));
        EXPECT_FLOAT_EQ(fTurn, -fAngle);
        dp.m_ChildList.clear();
    }
}

TEST(CGLDecisionPointConveyer, RouteNodeLinksEveryOutletByItsLength)
{
    CDecisionModel model;
    CGLDecisionPointConveyer& dp = *model.m_pDp;
    dp.m_fBranchLength = 1.5f;
    CPathFinder finder;
    CPathFinderNodeList& list = finder.GetNodeList(&dp);
    ASSERT_TRUE(dp.CanRouteThrough(list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->m_nKind, 3);
    double d = 0.0;
    ASSERT_TRUE(list[0]->FindNextLink(model.m_pMain, d));
    EXPECT_DOUBLE_EQ(d, 1.05f);
    ASSERT_TRUE(list[0]->FindNextLink(model.m_pBranch, d));
    EXPECT_DOUBLE_EQ(d, 1.5);
    CPathFinderNode* pNode = nullptr;
    ASSERT_TRUE(dp.FindRouteStep(1, finder, &dp, 1.05, 0, pNode));
    EXPECT_EQ(pNode->m_nKind, 1);
    EXPECT_EQ(list.size(), 2u);

    // Branch 2 is a way on from the cross form only, by its own length.
    dp.m_pBranchNextDevice2 = model.Add(new CTestSink("BRANCH2"));
    dp.m_fBranchLength2 = 0.7f;
    for (const bool bCross : {false, true})
    {
        SCOPED_TRACE(bCross ? "cross" : "right");
        dp.m_nRightLeft =
            bCross ? CGLDecisionPointConveyer::SIDE_CROSS : CGLDecisionPointConveyer::SIDE_RIGHT;
        CPathFinder own;
        CPathFinderNodeList& nodes = own.GetNodeList(&dp);
        ASSERT_TRUE(dp.CanRouteThrough(nodes));
        ASSERT_EQ(nodes.size(), 1u);
        EXPECT_EQ(nodes[0]->FindNextLink(dp.m_pBranchNextDevice2, d), bCross);
        if (bCross)
        {
            EXPECT_DOUBLE_EQ(d, 0.7f);
        }
        ASSERT_TRUE(nodes[0]->FindNextLink(model.m_pBranch, d));
        EXPECT_DOUBLE_EQ(d, 1.5);
    }
}

TEST(CGLDecisionPointConveyer, ValueListsMenusAndBranch2Places)
{
    using D = CGLDecisionPointConveyer;
    CDecisionModel model;
    D& dp = *model.m_pDp;
    std::vector<std::string> list;
    dp.GetValueList(list);
    EXPECT_EQ(list, (std::vector<std::string>{"Speed,FLOAT", "EntrySpace,FLOAT", "Power,BOOL",
                                              "ChildCount,INTEGER"}));
    dp.GetSetValueList(list);
    EXPECT_EQ(list, (std::vector<std::string>{"Speed,FLOAT", "Power,BOOL"}));

    // Each form shows its own popup: the right and left forms from 396, T and cross from 433;
    // the connection names go into 433's popup 9 in the cross form, else its popup 4.
    struct Case
    {
        int nSide;
        unsigned int nMenu;
        int nPopup;
        int nConnectionPopup;
    };
    const Case cases[] = {{D::SIDE_RIGHT, 396, 10, 4},
                          {D::SIDE_LEFT, 396, 11, 4},
                          {D::SIDE_T, 433, 4, 4},
                          {D::SIDE_CROSS, 433, 9, 9}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nSide);
        CScopedMenuRecorder menus;
        dp.SetRightLeft2(c.nSide);
        dp.ShowContextMenu();
        ASSERT_EQ(menus.GetTracked().size(), 1u);
        std::unique_ptr<CMemoryMenu> pMenu = LoadElementMenu(c.nMenu);
        ASSERT_NE(pMenu, nullptr);
        CPopupMenu* pPopup = pMenu->GetSubMenu(c.nPopup);
        ASSERT_NE(pPopup, nullptr);
        const CMemoryMenu& shown = *menus.GetTracked()[0].m_pMenu;
        ASSERT_EQ(shown.GetItemCount(), pPopup->GetItemCount());
        EXPECT_EQ(shown.GetItemText(0), pPopup->GetItemText(0));
        EXPECT_TRUE(ShowsConnectionPopup(dp, 433, c.nConnectionPopup));
    }

    // A branch-2 load keeps its place through a removal and a put-back.
    CTestLoad* pA = model.AddLoad("A");
    CTestLoad* pB = model.AddLoad("B");
    dp.m_BranchList2 = {pA, pB};
    int nKind = -1, nIndex = -1;
    ASSERT_EQ(dp.FindChildPlace(pB, &nKind, &nIndex), 1);
    EXPECT_EQ(nIndex, 1);
    dp.m_BranchList2.erase(dp.m_BranchList2.begin() + 1);
    ASSERT_EQ(dp.InsertChildAt(pB, nKind, nIndex), 1);
    EXPECT_EQ(dp.m_BranchList2, (CElementList{pA, pB}));
    EXPECT_EQ(dp.InsertChildAt(pB, nKind, 0), 0);
    dp.m_BranchList2.clear();
}

// A load that has just entered branch 1 keeps the next main-line load back from the branch point
// until its rear is clear of the main line (half the width into the lane at 90 degrees).
TEST(CGLDecisionPointConveyer, ALoadJustInTheBranchLaneHoldsTheNextMainLineLoadBack)
{
    CDecisionModel model;
    CGLDecisionPointConveyer& dp = *model.m_pDp;
    CTestLoad* pIn = model.AddLoad("IN_LANE", 0.4f);
    pIn->m_pParentDevice = &dp;
    dp.m_ChildList.push_back(pIn); // at X 0: its rear 0.2 back on the main line
    CTestLoad* pNext = model.Place("NEXT", 0.6f, 0.4f);
    float fMaxFront = 0.0f;
    while (pIn->GetLocalX() - 0.2f < 0.2f - 0.04f) // not yet clear in the coming sub-step
    {
        model.Step();
        fMaxFront = std::max(fMaxFront, pNext->GetLocalX() + 0.2f);
    }
    EXPECT_LE(fMaxFront, 1.05f - 0.03f + 1e-5f); // the branch point less the gap
    EXPECT_GT(fMaxFront, 1.0f);
    model.Step(10);
    EXPECT_GT(pNext->GetLocalX() + 0.2f, 1.1f); // free again once the lane load is clear
}

// While the pusher strokes out and returns, a load behind the pushed one stays out of the zone
// around the branch point; it goes on once the pusher is back.
TEST(CGLDecisionPointConveyer, WhileThePusherWorksTheNextLoadStaysClearOfTheBranchPoint)
{
    CDecisionModel model;
    CGLDecisionPointConveyer& dp = *model.m_pDp;
    dp.m_nForm = CGLDecisionPointConveyer::FORM_SIDE_PUSHER;
    std::vector<std::string> created;
    dp.GetCreatedNames(created);
    model.Place("PUSHED", 0.9f, 0.3f, DP_LOAD_BRANCH1);
    CTestLoad* pNext = model.Place("NEXT", 0.4f, 0.3f);
    bool bCycled = false;
    for (int i = 0; i < 120; ++i)
    {
        model.Step();
        if (dp.m_nPusherState != 0)
        {
            bCycled = true;
            EXPECT_LE(pNext->GetLocalX() + 0.15f, 1.05f - 0.2f + 1e-5f) << i;
        }
    }
    ASSERT_TRUE(bCycled);
    EXPECT_EQ(model.m_pBranch->m_Arrived.size(), 1u);
    EXPECT_EQ(model.m_pMain->m_Arrived.size(), 1u); // NEXT went straight on after the cycle
}

// In the T form with turning on, a load going straight turns by -90 degrees as it passes the
// branch point and a load for the branch by +90 as it enters the lane, once each.
TEST(CGLDecisionPointConveyer, TFormTurnsStraightLoadsOneWayAndBranchLoadsTheOther)
{
    struct
    {
        unsigned int nMark;
        float fWantTurn;
        bool bBranch;
    } const aCases[] = {{0, -90.0f, false}, {DP_LOAD_BRANCH1, 90.0f, true}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nMark);
        CDecisionModel model;
        CGLDecisionPointConveyer& dp = *model.m_pDp;
        dp.m_nRightLeft = CGLDecisionPointConveyer::SIDE_T;
        dp.m_bTurnOnBranch = 1;
        dp.m_fTurnedLengthAngle = 90.0f;
        CTestLoad* p = model.Offer("A", c.nMark);
        model.Step(100);
        EXPECT_FLOAT_EQ(p->GetLocalRotationZ(), c.fWantTurn);
        EXPECT_EQ((c.bBranch ? model.m_pBranch : model.m_pMain)->m_Arrived.size(), 1u);
    }
}

// A load refused at the main outlet keeps its place and is offered again each sub-step; the
// first sub-step the outlet takes it, it arrives.
TEST(CGLDecisionPointConveyer, ARefusedHandOverKeepsTheLoadInPlaceUntilTaken)
{
    CDecisionModel model;
    CGLDecisionPointConveyer& dp = *model.m_pDp;
    model.m_pMain->m_bAccept = false;
    CTestLoad* p = model.Place("A", 1.85f, 0.4f);
    model.Step(10);
    const float x = p->GetLocalX();
    EXPECT_LE(x, 2.1f);
    EXPECT_GT(x + 0.04f, 2.1f);
    model.Step(5);
    EXPECT_FLOAT_EQ(p->GetLocalX(), x);
    EXPECT_EQ(p->m_Flags[0] & 0x400u, 0u);
    EXPECT_EQ(dp.m_WorkList.size(), 1u);
    model.m_pMain->m_bAccept = true;
    model.Step();
    ASSERT_EQ(model.m_pMain->m_Arrived.size(), 1u);
    EXPECT_TRUE(dp.m_WorkList.empty());
    EXPECT_EQ(p->m_Flags[0] & 0x400u, 0u);
}

// With its outlet full, a branch offers its lane less the part that still lies across the main
// line, (Width / 2) / sin(angle): 1.05 - 0.2 = 0.85 m at 90 degrees, 0.837 at 70, 0.819 at 60. A
// 0.8 m load needs 0.83 with its gap: it enters the steeper branches and goes straight on at 60.
TEST(CGLDecisionPointConveyer, ABranchAtAShallowerAngleOffersLessOfItsLane)
{
    for (const auto& [fAngle, bEnters] :
         {std::pair{90.0f, true}, std::pair{70.0f, true}, std::pair{60.0f, false}})
    {
        SCOPED_TRACE(fAngle);
        CDecisionModel model;
        CGLDecisionPointConveyer& dp = *model.m_pDp;
        dp.SetKakudo(fAngle);
        model.m_pBranch->m_fRoom = 0.0f;
        CTestLoad* p = model.Offer("A", DP_LOAD_BRANCH1, 0.8f);
        model.Step(120);
        if (bEnters)
        {
            EXPECT_EQ(dp.m_ChildList, CElementList{p});
            EXPECT_TRUE(model.m_pMain->m_Arrived.empty());
        }
        else
        {
            EXPECT_TRUE(dp.m_ChildList.empty());
            EXPECT_EQ(model.m_pMain->m_Arrived, CElementList{p});
            EXPECT_EQ(p->m_Flags[0] & DP_LOAD_BRANCH1, 0u);
        }
    }
}

// A load handed on from the main line's end or a branch lane's end starts on the next element as
// far on as it overshot the end, scaled to that element's speed (0.04 m a sub-step at 0.8 m/s;
// from 2.08 and 1.03 it overshoots by 0.02 m).
TEST(CGLDecisionPointConveyer, AHandedOverLoadStartsAsFarOnAsItOvershotAtTheNextSpeed)
{
    const struct
    {
        bool bBranch;
        float fNextSpeed;
        float fStartX;
    } cases[] = {{false, 0.4f, 0.01f}, {false, 1.6f, 0.04f}, {true, 0.4f, 0.01f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bBranch << " " << c.fNextSpeed);
        CDecisionModel model;
        CGLDecisionPointConveyer& dp = *model.m_pDp;
        CTestSink* pNext = c.bBranch ? model.m_pBranch : model.m_pMain;
        pNext->m_fSpeed = c.fNextSpeed;
        CTestLoad* p = model.AddLoad("A");
        p->m_pParentDevice = &dp;
        p->SetLocalX(c.bBranch ? 1.03f : 2.08f);
        (c.bBranch ? dp.m_ChildList : dp.m_WorkList).push_back(p);
        model.Step();
        ASSERT_EQ(pNext->m_Arrived.size(), 1u);
        EXPECT_NEAR(pNext->m_ArrivedX[0], c.fStartX, 1e-5f);
        EXPECT_EQ(dp.GetWorkCount(), 0);
    }
}

// The T pusher pushes the load sideways across the main line; the lateral reach it got is
// where the load starts on branch 1.
TEST(CGLDecisionPointConveyer, TPusherStartsTheLoadOnItsBranchWhereThePushTookIt)
{
    CDecisionModel model;
    CGLDecisionPointConveyer& dp = *model.m_pDp;
    dp.m_nForm = CGLDecisionPointConveyer::FORM_T_PUSHER;
    std::vector<std::string> created;
    dp.GetCreatedNames(created);
    CTestLoad* p = model.Place("A", 0.9f, 0.3f, DP_LOAD_BRANCH1);
    float fReach = 0.0f;
    for (int i = 0; i < 60 && dp.m_ChildList.empty(); ++i)
    {
        fReach = p->m_fPositionY;
        model.Step();
    }
    ASSERT_EQ(dp.m_ChildList.size(), 1u);
    EXPECT_GT(fReach, 0.3f); // near the full stroke, the width 0.4
    EXPECT_NEAR(p->GetLocalX(), fReach, 1e-5f);
    EXPECT_FLOAT_EQ(p->m_fPositionY, 0.0f);
}

// In the cross form by the rules, a load both rule lists take carries both marks and goes to
// branch 1; the record line counts the loads on the main line.
TEST(CGLDecisionPointConveyer, CrossFormByRulesPrefersBranchOneAndTheRecordCountsTheMainLine)
{
    CDecisionModel model;
    CGLDecisionPointConveyer& dp = *model.m_pDp;
    dp.m_nRightLeft = CGLDecisionPointConveyer::SIDE_CROSS;
    auto* pBranch2 = model.Add(new CTestSink("BRANCH2"));
    dp.m_pBranchNextDevice2 = pBranch2;
    for (int k : {1, 2})
    {
        auto* pGroup = new CDepalRule;
        pGroup->m_strName = k == 1 ? "Set1_1" : "Set2_1";
        pGroup->AddRow(
            {"Rule1", "", LoadResourceString(877), LoadResourceString(12076), "BC_A", "true"});
        dp.m_pBranchLogic->GetRules(k).push_back(pGroup);
    }
    dp.m_pBranchLogic->SetFirstInUse(true);
    dp.m_pBranchLogic->SetSecondInUse(true);
    CTestLoad* pA = model.AddLoad("A");
    ASSERT_EQ(dp.AddBox(pA), 1);
    EXPECT_EQ(pA->m_Flags[0] & (DP_LOAD_BRANCH1 | DP_LOAD_BRANCH2),
              DP_LOAD_BRANCH1 | DP_LOAD_BRANCH2);
    dp.SetLogChildElementCount(1);
    model.m_doc.SetRecord(1, 0.05f);
    model.Step();
    EXPECT_NE(model.m_doc.GetRecordLine().find("DP_BOX_COUNT,1"), std::string::npos)
        << model.m_doc.GetRecordLine();
    model.Step(100);
    ASSERT_EQ(model.m_pBranch->m_Arrived.size(), 1u);
    EXPECT_EQ(model.m_pBranch->m_Arrived[0], pA);
    EXPECT_TRUE(pBranch2->m_Arrived.empty());
}

namespace
{
// The limits of the element's timers in the document, in the order they were made.
std::vector<float> TimerLimits(CQoremuDoc& doc, CGLElement* pElement)
{
    std::vector<float> limits;
    if (CObList* pList = doc.GetTimerManager()->FindTimerList(pElement, 0))
        for (CObject* p : *pList)
            if (auto* pTimer = dynamic_cast<CTimer*>(p))
                limits.push_back(static_cast<float>(pTimer->GetLimit()));
    return limits;
}
} // namespace

// A decision point placed and set up in a model, saved and opened again, has its settings, the
// loads on its second branch, its rules, its two timers, its PLC points and its pusher state.
TEST(DecisionPointFile, AReopenedModelKeepsSettingsLoadsRulesTimersAndPlcPoints)
{
    CConveyerModel model;
    auto* pDp = dynamic_cast<CGLDecisionPointConveyer*>(
        model.m_doc.PlaceElementOfClass("CGLDecisionPointConveyer", "DP"));
    ASSERT_NE(pDp, nullptr);
    pDp->m_fKakudo = 60.0f;
    pDp->m_fBranchLength2 = 0.8f;
    pDp->m_nMaxQueueBeforeBranch = 3;
    pDp->m_nPusherState = 2;
    pDp->m_bRandomBranch = 1;
    pDp->m_fBranchRatio2 = 0.5f;
    model.m_doc.GetTimerManager()->SetTimerLimit(pDp, pDp->m_nPushTimerId, 1.5);
    auto* pGroup = new CDepalRule;
    pGroup->m_strName = "G";
    pGroup->AddRow(
        {"Rule1", "", LoadResourceString(877), LoadResourceString(12076), "BC9", "true"});
    pDp->m_pBranchLogic->GetRules(1).push_back(pGroup);
    pDp->m_pBranchLogic->SetFirstInUse(true);
    std::vector<std::string> points;
    ASSERT_GT(pDp->GetPLCPoints(points), 0);
    const std::string strId = points[0].substr(0, points[0].find(','));
    pDp->WritePLCPoint(strId + ",NAME9,TAG9", 1);
    points.clear();
    pDp->GetPLCPoints(points);
    CGLElement* pBox = model.m_doc.CreateBox();
    ASSERT_NE(pBox, nullptr);
    pBox->SetParentDevice(pDp);
    pDp->m_BranchList2.push_back(pBox);
    const std::string strBox = pBox->m_strName;

    CArchive out;
    model.m_doc.WriteModel(out);
    CQoremuDoc doc;
    CArchive in(out.GetBuffer());
    ASSERT_TRUE(doc.ReadModel(in));
    auto* pRead = dynamic_cast<CGLDecisionPointConveyer*>(doc.FindElementByName(pDp->m_strName));
    ASSERT_NE(pRead, nullptr);
    EXPECT_FLOAT_EQ(pRead->m_fKakudo, 60.0f);
    EXPECT_FLOAT_EQ(pRead->m_fBranchLength2, 0.8f);
    EXPECT_EQ(pRead->m_nMaxQueueBeforeBranch, 3);
    EXPECT_EQ(pRead->m_nPusherState, 2);
    EXPECT_EQ(pRead->m_bRandomBranch, 1);
    EXPECT_FLOAT_EQ(pRead->m_fBranchRatio2, 0.5f);
    ASSERT_EQ(pRead->m_BranchList2.size(), 1u);
    EXPECT_EQ(pRead->m_BranchList2[0]->m_strName, strBox);
    EXPECT_EQ(pRead->m_BranchList2[0]->GetParentDevice(), pRead);
    std::vector<CDepalRule*>& rules = pRead->m_pBranchLogic->GetRules(1);
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0]->m_strName, "G");
    ASSERT_EQ(rules[0]->GetRowCount(), 1);
    EXPECT_EQ(rules[0]->GetRowTexts(0)[4], "BC9");
    EXPECT_TRUE(pRead->m_pBranchLogic->IsFirstInUse());
    EXPECT_EQ(TimerLimits(doc, pRead), (std::vector<float>{1.5f, 0.2f}));
    std::vector<std::string> readPoints;
    pRead->GetPLCPoints(readPoints);
    EXPECT_EQ(readPoints, points);
    doc.CloseDocument();
}

// A newest record written field by field in the file's order reads each value into its own
// setting, and the point writes its part of the record back byte for byte.
TEST(DecisionPointFile, ANewestRecordReadsEachFieldInItsPlaceAndWritesTheSameBytes)
{
    CGLElement plain;
    plain.m_fLength = 3.0f;
    plain.m_fWidth = 0.4f;
    CArchive ar;
    plain.Serialize(ar);
    ar << std::int32_t(24) << std::string("BC7") << 1.1f << std::int32_t(0) << std::int32_t(17)
       << std::int32_t(1) << std::string("D7") << std::int32_t(1) << std::int32_t(1) << 2.5f
       << 75.0f << std::int32_t(1) << 33.0f << 0.07f << std::int32_t(1) << std::int32_t(1);
    // forms, dwell, load limit, gap, turning, edge offset in use, the weighted draw
    ar << std::int32_t(2) << std::int32_t(3) << 0.25f << std::int32_t(1) << std::int32_t(4)
       << std::int32_t(1) << 0.05f << std::int32_t(0) << 12.0f << std::int32_t(1) << std::int32_t(1)
       << 0.2f << 0.3f << 0.5f;
    ar.WriteCount(0); // no loads on branch 2
    ar << std::int32_t(5) << std::int32_t(6) << std::int32_t(19) << std::int32_t(2) << 1.2f << 1.8f
       << 0.9f << std::int32_t(1);
    CBranchLogic().Serialize(ar);
    ar << std::int32_t(8) << std::int32_t(3) << 0.6f << 1.4f << std::int32_t(0) << 0.3f
       << std::int32_t(0);
    CGLDecisionPointConveyer source; // its timer record (none) and its PLC points
    CTimerManager().SerializeElementTimers(ar, &source);
    source.m_pPLCInterface->Serialize(ar);
    ar << std::int32_t(0) << std::int32_t(3);

    CGLDecisionPointConveyer dp;
    CArchive rd(ar.GetBuffer());
    dp.Serialize(rd);
    LeaveLoadedToTest(rd);
    EXPECT_EQ(dp.m_strOldBarCode, "BC7");
    EXPECT_FLOAT_EQ(dp.m_fBranchLength, 1.1f);
    EXPECT_EQ(dp.m_bLegs, 0);
    EXPECT_EQ(dp.m_nStationNumber, 17);
    EXPECT_EQ(dp.m_bBarCodeFlag, 1);
    EXPECT_EQ(dp.m_strOldDestination, "D7");
    EXPECT_EQ(dp.m_bDestinationFlag, 1);
    EXPECT_EQ(dp.m_bRotateBranchElementBox, 1);
    EXPECT_FLOAT_EQ(dp.m_fBranchSetupTime, 2.5f);
    EXPECT_FLOAT_EQ(dp.m_fKakudo, 75.0f);
    EXPECT_EQ(dp.m_bInputRotation, 1);
    EXPECT_FLOAT_EQ(dp.m_fInputRotationAngle, 33.0f);
    EXPECT_FLOAT_EQ(dp.m_fEdgeOffset, 0.07f);
    EXPECT_FLOAT_EQ(dp.m_fEdgeOffset2, 0.07f);
    EXPECT_EQ(dp.m_bBranchFlag, 1);
    EXPECT_EQ(dp.m_nBunkiKan, 1);
    EXPECT_EQ(dp.m_nForm2, 2);
    EXPECT_EQ(dp.m_nForm3, 3);
    EXPECT_FLOAT_EQ(dp.m_fDwellElapsed, 0.25f);
    EXPECT_EQ(dp.m_bDwellAtBranch, 1);
    EXPECT_EQ(dp.m_nMaxLoadCount, 4);
    EXPECT_EQ(dp.m_bLimitLoads, 1);
    EXPECT_FLOAT_EQ(dp.m_fLoadGap, 0.05f);
    EXPECT_EQ(dp.m_bTurnOnBranch, 0);
    EXPECT_FLOAT_EQ(dp.m_fTurnedLengthAngle, 12.0f);
    EXPECT_EQ(dp.m_bUseEdgeOffset, 1);
    EXPECT_EQ(dp.m_bRandomBranch, 1);
    EXPECT_FLOAT_EQ(dp.m_fMainRatio, 0.2f);
    EXPECT_FLOAT_EQ(dp.m_fBranchRatio, 0.3f);
    EXPECT_FLOAT_EQ(dp.m_fBranchRatio2, 0.5f);
    EXPECT_EQ(dp.m_nFinishBranchNo1, 5);
    EXPECT_EQ(dp.m_nFinishBranchNo2, 6);
    EXPECT_EQ(dp.m_strFinishBranchKey, "5-6");
    EXPECT_EQ(dp.m_nStationNumber2, 19);
    EXPECT_EQ(dp.m_nOldRuleMode, 2);
    EXPECT_EQ(dp.m_bOldArchive, 0);
    EXPECT_FLOAT_EQ(dp.m_fBranchPosition, 1.2f);
    EXPECT_FLOAT_EQ(dp.m_fBranchPosition2, 1.8f);
    EXPECT_FLOAT_EQ(dp.m_fBranchLength2, 0.9f);
    EXPECT_EQ(dp.m_bPlaceClearOfMain, 1);
    EXPECT_TRUE(dp.m_pBranchLogic->GetRules(1).empty()); // the stored rules, not converted ones
    EXPECT_EQ(dp.m_nDrawCache, 8);
    EXPECT_EQ(dp.m_nMaxQueueBeforeBranch, 3);
    EXPECT_FLOAT_EQ(dp.m_fPushStroke, 0.6f);
    EXPECT_FLOAT_EQ(dp.m_fPushTime, 1.4f);
    EXPECT_FLOAT_EQ(dp.m_fReturnTime, 0.3f);
    EXPECT_EQ(dp.m_nPusherState, 3);
    EXPECT_FLOAT_EQ(dp.m_fRoomLength, 1.5f); // half the length

    // The point's own part comes back byte for byte (the element's part before it carries the
    // spare length the reading set).
    CArchive base;
    plain.Serialize(base);
    const std::size_t nOwn = base.GetBuffer().size();
    CArchive out;
    dp.Serialize(out);
    const auto& written = out.GetBuffer();
    const auto& read = ar.GetBuffer();
    ASSERT_EQ(written.size(), read.size());
    EXPECT_TRUE(std::equal(written.begin() + nOwn, written.end(), read.begin() + nOwn));
}

// A record from before the pusher had its timers gets the two timers a new decision point gets,
// the pusher's (1 s) and the return's (0.2 s), in the document that reads it.
TEST(DecisionPointFile, ARecordFromBeforeThePusherGetsTwoNewTimers)
{
    CConveyerModel model;
    CGLElement plain;
    plain.m_fLength = 3.0f;
    plain.m_fWidth = 0.4f;
    CArchive ar;
    plain.Serialize(ar);
    ar << static_cast<std::int32_t>(6);
    ar << 0.5f << static_cast<std::int32_t>(1); // speed and old form code
    ar << std::string("BC") << 1.0f << std::int32_t(1) << std::int32_t(98) << std::int32_t(1)
       << std::string("DEST") << std::int32_t(0) << std::int32_t(0) << 0.0f;
    ar << 90.0f << std::int32_t(0) << 0.0f << 0.0f << std::int32_t(0) << std::int32_t(2);
    auto* pOld = model.Add(new CGLDecisionPointConveyer);
    CArchive rd(ar.GetBuffer());
    rd.m_pElementDocument = &model.m_doc;
    pOld->Serialize(rd);
    EXPECT_EQ(pOld->m_nForm, 1);
    EXPECT_EQ(TimerLimits(model.m_doc, pOld), (std::vector<float>{1.0f, 0.2f}));
    EXPECT_NE(pOld->m_nPushTimerId, pOld->m_nReturnTimerId);
}

// A model saved with a decision point that never got its timers (generated models once made
// them so) reads back with the two a new one gets; made a pusher it sends its load down the
// branch.
TEST(DecisionPointFile, APointSavedWithoutTimersGetsThemWhenRead)
{
    CConveyerModel model;
    auto* pDp = model.Add(new CGLDecisionPointConveyer);
    pDp->m_strName = "DP";
    pDp->SetDocument(&model.m_doc);
    pDp->m_nForm = CGLDecisionPointConveyer::FORM_SIDE_PUSHER;
    ASSERT_EQ(pDp->m_nPushTimerId, 0);
    CArchive out;
    model.m_doc.WriteModel(out);
    CQoremuDoc doc;
    CArchive in(out.GetBuffer());
    ASSERT_TRUE(doc.ReadModel(in));
    auto* pRead = dynamic_cast<CGLDecisionPointConveyer*>(doc.FindElementByName("DP"));
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(TimerLimits(doc, pRead), (std::vector<float>{1.0f, 0.2f}));
    auto* pBranch = new CTestSink("BRANCH");
    doc.AddElement(pBranch, true);
    pRead->m_pBranchNextDevice = pBranch;
    auto* pBox = new CTestLoad("BOX", 0.4f);
    doc.AddElement(pBox, true);
    ASSERT_EQ(pRead->AddBox(pBox), 1);
    pBox->m_Flags[0] |= DP_LOAD_BRANCH1;
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.05);
    doc.SetMaxSubStep(0.05);
    doc.SetEndTime(0);
    doc.StartSimulation();
    for (int i = 0; i < 200 && pBranch->m_Arrived.empty(); ++i)
        doc.SimulationStep();
    ASSERT_EQ(pBranch->m_Arrived.size(), 1u);
    EXPECT_EQ(pBranch->m_Arrived.front(), pBox);
    doc.CloseDocument();
}

// The newest load of branch 1 (of branch 2 in the cross form when branch 1 is empty) holds the
// main line's head back while it still lies across the main line; in the sideways pusher form
// a branch-1 load holds no head, and then branch 2's loads do not either.
TEST(CGLDecisionPointConveyer, TheNewestBranchLoadDecidesWhetherTheHeadIsHeld)
{
    struct Case
    {
        const char* pszName;
        int nForm;
        bool bBranch1, bBranch2, bHeld;
    };
    const Case cases[] = {
        {"plain, branch 1", 0, true, false, true},
        {"plain, branch 2 only", 0, false, true, true},
        {"pusher, branch 2 only", CGLDecisionPointConveyer::FORM_SIDE_PUSHER, false, true, true},
        {"pusher, branch 1", CGLDecisionPointConveyer::FORM_SIDE_PUSHER, true, false, false},
        {"pusher, both", CGLDecisionPointConveyer::FORM_SIDE_PUSHER, true, true, false},
    };
    for (const Case& c : cases)
    {
        CDecisionModel model;
        CGLDecisionPointConveyer& dp = *model.m_pDp;
        dp.SetRightLeft(CGLDecisionPointConveyer::SIDE_CROSS);
        dp.m_nForm = c.nForm;
        for (CElementList* pLane :
             {c.bBranch1 ? &dp.m_ChildList : nullptr, c.bBranch2 ? &dp.m_BranchList2 : nullptr})
            if (pLane)
            {
                CTestLoad* p = model.AddLoad("IN_LANE", 0.4f);
                p->m_pParentDevice = &dp;
                pLane->push_back(p); // just taken in: its rear still on the main line
            }
        CTestLoad* pHead = model.Place("HEAD", 0.8f, 0.4f); // front 1.0, 0.05 before the point
        model.Step();
        const float fFront = pHead->GetLocalX() + 0.2f;
        if (c.bHeld)
            EXPECT_LE(fFront, 1.05f - 0.03f + 1e-5f) << c.pszName; // the branch point less the gap
        else
            EXPECT_NEAR(fFront, 1.0f + 0.8f * 0.05f, 1e-5f) << c.pszName; // a full step
    }
}

// A load behind one that has just left the main line for the branch waits out that sub-step:
// the walk bounds it by the load that went ahead of it, now standing at the lane's start.
TEST(CGLDecisionPointConveyer, TheLoadBehindOneThatJustBranchedWaitsOneSubStep)
{
    CDecisionModel model;
    CGLDecisionPointConveyer& dp = *model.m_pDp;
    CTestLoad* pHead = model.Place("HEAD", 1.6f, 0.3f);
    CTestLoad* pMarked = model.Place("MARKED", 1.03f, 0.3f, DP_LOAD_BRANCH1);
    CTestLoad* pBehind = model.Place("BEHIND", 0.3f, 0.3f);
    model.Step(); // MARKED crosses the branch point in this sub-step and enters the lane
    ASSERT_EQ(dp.m_ChildList.size(), 1u);
    EXPECT_EQ(dp.m_ChildList.front(), pMarked);
    EXPECT_NEAR(pHead->GetLocalX(), 1.64f, 1e-5f);
    EXPECT_NEAR(pBehind->GetLocalX(), 0.3f, 1e-5f);
    model.Step(); // bounded by the head again, and by the lane load's hold line only
    EXPECT_NEAR(pBehind->GetLocalX(), 0.34f, 1e-5f);
}

// A load of the T form turns once as it goes past the branch point, however long the line ahead
// keeps it standing there: a dwell that ends while the outlet is full does not turn it again
// and again.
TEST(CGLDecisionPointConveyer, TFormLoadHeldAtTheBranchPointTurnsOnceWhenItGoesOn)
{
    CDecisionModel model;
    CGLDecisionPointConveyer& dp = *model.m_pDp;
    dp.m_nRightLeft = CGLDecisionPointConveyer::SIDE_T;
    dp.m_bTurnOnBranch = 1;
    dp.m_fTurnedLengthAngle = 90.0f;
    dp.m_bDwellAtBranch = 1;
    dp.m_fBranchPosition = 1.8f; // close to the outlet: a full outlet keeps the load there
    CTestLoad* p = model.Offer("A", 0, 0.6f);
    for (int i = 0; i < 100 && (p->m_Flags[0] & DP_LOAD_WAITING) == 0; ++i)
        model.Step();
    ASSERT_NE(p->m_Flags[0] & DP_LOAD_WAITING, 0u);
    EXPECT_FLOAT_EQ(p->GetLocalX(), 1.8f);
    model.m_pMain->m_fRoom = 0.0f;
    model.Step(100); // five dwell times with the outlet full
    EXPECT_FLOAT_EQ(p->GetLocalX(), 1.8f);
    EXPECT_FLOAT_EQ(p->GetLocalRotationZ(), 0.0f);
    model.m_pMain->m_fRoom = 100.0f;
    model.Step(60);
    ASSERT_EQ(model.m_pMain->m_Arrived.size(), 1u);
    EXPECT_FLOAT_EQ(p->GetLocalRotationZ(), -90.0f);
}

// A load deleted while the pusher strokes out for it (or stands out waiting for it) sends the
// pusher back: the loads behind it go on, straight ones to the main outlet and a branch one
// into its lane with a push of its own, instead of waiting before the branch point for good.
TEST(CGLDecisionPointConveyer, DeletingTheLoadBeingPushedSendsThePusherBack)
{
    for (const int nDeleteInState : {1, 2})
    {
        SCOPED_TRACE(nDeleteInState);
        CDecisionModel model;
        CGLDecisionPointConveyer& dp = *model.m_pDp;
        dp.m_nForm = CGLDecisionPointConveyer::FORM_SIDE_PUSHER;
        std::vector<std::string> created;
        dp.GetCreatedNames(created);
        CTestLoad* pPushed = model.Offer("PUSHED", DP_LOAD_BRANCH1);
        for (int i = 0; i < 200 && dp.m_nPusherState != 1; ++i)
            model.Step();
        ASSERT_EQ(dp.m_nPusherState, 1);
        CTestLoad* pBlocking = nullptr;
        if (nDeleteInState == 2)
        {
            // A long load standing in the lane before a full branch outlet: the pusher is out,
            // the pushed load waits for room.
            model.m_pBranch->m_fRoom = 0.0f;
            model.m_pBranch->m_bAccept = false;
            pBlocking = model.AddLoad("BLOCKING", 0.8f);
            pBlocking->SetLocalX(0.62f);
            pBlocking->m_pParentDevice = &dp;
            dp.m_ChildList.push_back(pBlocking);
            for (int i = 0; i < 200 && dp.m_nPusherState != 2; ++i)
                model.Step();
            model.Step(10);
        }
        ASSERT_EQ(dp.m_nPusherState, nDeleteInState);
        CTestLoad* pStraight = model.Offer("STRAIGHT", 0);
        model.m_doc.SelectElement(pPushed); // the user deletes it
        model.m_doc.OnDelete();
        model.Step(200);
        ASSERT_EQ(model.m_pMain->m_Arrived.size(), 1u);
        EXPECT_EQ(model.m_pMain->m_Arrived.front(), pStraight);
        EXPECT_EQ(dp.m_nPusherState, 0);
        // The pusher works again for the next load bound for the branch.
        model.m_pBranch->m_fRoom = 100.0f;
        model.m_pBranch->m_bAccept = true;
        CTestLoad* pNext = model.Offer("NEXT", DP_LOAD_BRANCH1);
        model.Step(200);
        ASSERT_EQ(model.m_pBranch->m_Arrived.size(), pBlocking ? 2u : 1u);
        EXPECT_EQ(model.m_pBranch->m_Arrived.back(), pNext);
        EXPECT_TRUE(dp.m_WorkList.empty());
    }
}

// A decision point the user deletes and brings back with undo keeps its pusher's timers: made a
// pusher, it still pushes its branch loads off instead of holding the first one for good.
TEST(CGLDecisionPointConveyer, APusherDeletedAndBroughtBackByUndoStillPushes)
{
    CDecisionModel model;
    CGLDecisionPointConveyer& dp = *model.m_pDp;
    dp.m_nForm = CGLDecisionPointConveyer::FORM_SIDE_PUSHER;
    std::vector<std::string> created;
    dp.GetCreatedNames(created);
    model.m_doc.SelectElement(&dp);
    model.m_doc.OnDelete();
    ASSERT_FALSE(model.m_doc.IsInElementList(&dp));
    ASSERT_TRUE(model.m_doc.CanUndo());
    model.m_doc.Undo();
    ASSERT_TRUE(model.m_doc.IsInElementList(&dp));
    CTestLoad* pBranchLoad = model.Offer("BRANCH_LOAD", DP_LOAD_BRANCH1);
    model.Step(200);
    ASSERT_EQ(model.m_pBranch->m_Arrived.size(), 1u);
    EXPECT_EQ(model.m_pBranch->m_Arrived.front(), pBranchLoad);
    EXPECT_EQ(dp.m_nPusherState, 0);
}

// A walking worker who picks the load the pusher strokes out for (or stands out waiting for) off
// the main line by its bar code sends the pusher back as its deletion does: the straight load
// behind reaches the main outlet and the next branch load gets a push of its own, instead of all
// of them waiting before the branch point for good. A worker who puts the load back (a full
// carrier in hand, trying again every sub-step) leaves the push as it was: the load still goes
// into its branch once the branch has room, and the straight one after it.
TEST(CGLDecisionPointConveyer, AWorkerTakingTheLoadBeingPushedSendsThePusherBack)
{
    struct
    {
        int nTakeInState;
        bool bPutBack;
    } const aCases[] = {{1, false}, {2, false}, {1, true}, {2, true}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.nTakeInState << (c.bPutBack ? " put back" : ""));
        CDecisionModel model;
        CGLDecisionPointConveyer& dp = *model.m_pDp;
        dp.m_nForm = CGLDecisionPointConveyer::FORM_SIDE_PUSHER;
        // In state 1 the worker comes while the pusher is still on its way out.
        dp.m_fPushTime = c.nTakeInState == 1 ? 5.0f : 1.0f;
        std::vector<std::string> created;
        dp.GetCreatedNames(created);
        using W = CGLInstructionListMan;
        auto* pWorker = model.Add(new W(0.0f, 0.0f, 0.0f, "MAN", 0, &model.m_doc));
        pWorker->SetForm(0);
        pWorker->SetSpeed(1.0f);
        pWorker->SetTurnTime(0.0f);
        pWorker->ResetForRun();
        CTestSink* pCart = nullptr;
        if (c.bPutBack)
        {
            pCart = model.Add(new CTestSink("CART")); // a carrier with no room
            pCart->m_bAccept = false;
            pWorker->GiveLoad(pCart, 1);
        }
        CTestLoad* pPushed = model.Offer("PUSHED", DP_LOAD_BRANCH1);
        for (int i = 0; i < 200 && dp.m_nPusherState != 1; ++i)
            model.Step();
        ASSERT_EQ(dp.m_nPusherState, 1);
        if (c.nTakeInState == 2)
        {
            // The branch outlet full and a long load in the lane: the pusher is out, the pushed
            // load waits for room.
            model.m_pBranch->m_fRoom = 0.0f;
            model.m_pBranch->m_bAccept = false;
            CTestLoad* pBlocking = model.AddLoad("BLOCKING", 0.8f);
            pBlocking->SetLocalX(0.62f);
            pBlocking->m_pParentDevice = &dp;
            dp.m_ChildList.push_back(pBlocking);
            for (int i = 0; i < 200 && dp.m_nPusherState != 2; ++i)
                model.Step();
            model.Step(10);
        }
        ASSERT_EQ(dp.m_nPusherState, c.nTakeInState);
        CTestLoad* pStraight = model.Offer("STRAIGHT", 0);
        auto pLine = std::make_unique<CMessage>();
        pLine->SetCommand("PICKUP_BY_BARCODE");
        const CCommandSignature* pSignature = FindCommandSignature("PICKUP_BY_BARCODE");
        ASSERT_NE(pSignature, nullptr);
        pSignature->BindArgsToMessage(*pLine, {"DP", pPushed->GetBarCode()});
        pWorker->ReceiveTransportInstruction(std::move(pLine));
        if (c.bPutBack)
        {
            for (int i = 0; i < 400 && pWorker->GetState() != W::ILM_STATE_ARRIVED; ++i)
                model.Step();
            // At the point, taking the load and putting it back in every sub-step: the pusher
            // keeps stroking out, or stays out.
            const float fStroke = pPushed->m_fPositionY;
            model.Step(10);
            EXPECT_EQ(pWorker->GetState(), W::ILM_STATE_ARRIVED);
            EXPECT_EQ(dp.m_WorkList, (CElementList{pPushed, pStraight}));
            EXPECT_NE(pPushed->m_Flags[0] & DP_LOAD_BRANCH1, 0u);
            EXPECT_GE(pPushed->m_fPositionY, fStroke + (c.nTakeInState == 1 ? 0.05f : 0.0f));
            // The worker gives up (the user deletes it) and the branch gets room.
            model.m_doc.SelectElement(pWorker);
            model.m_doc.OnDelete();
            model.m_pBranch->m_fRoom = 100.0f;
            model.m_pBranch->m_bAccept = true;
            model.Step(200);
            ASSERT_FALSE(model.m_pBranch->m_Arrived.empty());
            EXPECT_EQ(model.m_pBranch->m_Arrived.back(), pPushed);
            EXPECT_EQ(model.m_pMain->m_Arrived, CElementList{pStraight});
            EXPECT_TRUE(dp.m_WorkList.empty());
            EXPECT_EQ(dp.m_nPusherState, 0);
            continue;
        }
        for (int i = 0; i < 400 && pWorker->GetWorkList().empty(); ++i)
            model.Step();
        ASSERT_EQ(pWorker->GetWorkList(), CElementList{pPushed}) << "the worker took it";
        model.Step(200);
        ASSERT_EQ(model.m_pMain->m_Arrived.size(), 1u);
        EXPECT_EQ(model.m_pMain->m_Arrived.front(), pStraight);
        EXPECT_EQ(dp.m_nPusherState, 0);
        model.m_pBranch->m_fRoom = 100.0f;
        model.m_pBranch->m_bAccept = true;
        dp.m_fPushTime = 1.0f;
        CTestLoad* pNext = model.Offer("NEXT", DP_LOAD_BRANCH1);
        model.Step(200);
        ASSERT_FALSE(model.m_pBranch->m_Arrived.empty());
        EXPECT_EQ(model.m_pBranch->m_Arrived.back(), pNext);
        EXPECT_TRUE(dp.m_WorkList.empty());
    }
}

// A pusher stands out for a load whose branch has no room yet; a worker with a full carrier takes
// the load by its bar code and puts it back, again in every sub-step. A model saved meanwhile
// keeps the pusher out: reopened, the load enters its branch as soon as the branch has room,
// without a push of its own again.
TEST(DecisionPointFile, APointSavedWhileAWorkerPutsThePushedLoadBackKeepsThePusherOut)
{
    CDecisionModel model;
    CGLDecisionPointConveyer& dp = *model.m_pDp;
    dp.m_nForm = CGLDecisionPointConveyer::FORM_SIDE_PUSHER;
    std::vector<std::string> created;
    dp.GetCreatedNames(created);
    using W = CGLInstructionListMan;
    auto* pWorker = model.Add(new W(0.0f, 0.0f, 0.0f, "MAN", 0, &model.m_doc));
    pWorker->SetForm(0);
    pWorker->SetSpeed(1.0f);
    pWorker->SetTurnTime(0.0f);
    pWorker->ResetForRun();
    CTestSink* pCart = model.Add(new CTestSink("CART")); // a carrier with no room
    pCart->m_bAccept = false;
    pWorker->GiveLoad(pCart, 1);
    CTestLoad* pPushed = model.Offer("PUSHED", DP_LOAD_BRANCH1);
    for (int i = 0; i < 200 && dp.m_nPusherState != 1; ++i)
        model.Step();
    model.m_pBranch->m_fRoom = 0.0f;
    model.m_pBranch->m_bAccept = false;
    CTestLoad* pBlocking = model.AddLoad("BLOCKING", 0.8f);
    pBlocking->SetLocalX(0.62f);
    pBlocking->m_pParentDevice = &dp;
    dp.m_ChildList.push_back(pBlocking);
    for (int i = 0; i < 200 && dp.m_nPusherState != 2; ++i)
        model.Step();
    ASSERT_EQ(dp.m_nPusherState, 2);
    auto pLine = std::make_unique<CMessage>();
    pLine->SetCommand("PICKUP_BY_BARCODE");
    const CCommandSignature* pSignature = FindCommandSignature("PICKUP_BY_BARCODE");
    ASSERT_NE(pSignature, nullptr);
    pSignature->BindArgsToMessage(*pLine, {"DP", pPushed->GetBarCode()});
    pWorker->ReceiveTransportInstruction(std::move(pLine));
    for (int i = 0; i < 400 && pWorker->GetState() != W::ILM_STATE_ARRIVED; ++i)
        model.Step();
    model.Step(3);
    ASSERT_EQ(pWorker->GetState(), W::ILM_STATE_ARRIVED);

    CQoremuDoc again;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(model.m_doc, again, strError)) << strError;
    auto* pBack = dynamic_cast<CGLDecisionPointConveyer*>(again.FindElementByName("DP"));
    ASSERT_NE(pBack, nullptr);
    again.SetFixedStepMode(true);
    again.SetFixedStep(0.05);
    again.SetMaxSubStep(0.05);
    again.SelectElement(again.FindElementByName("MAN"));
    again.OnDelete();                                            // the worker gives up
    again.RemoveElement(again.FindElementByName("BLOCKING"), 1); // the branch has room
    ASSERT_EQ(pBack->m_WorkList.size(), 1u);
    CGLElement* pBackPushed = pBack->m_WorkList.front();
    again.StartSimulation();
    for (int i = 0; i < 3; ++i)
        again.SimulationStep();
    EXPECT_EQ(pBack->m_ChildList, CElementList{pBackPushed}); // on its branch lane
    again.CloseDocument();
}

// Limited to two loads, the point counts the loads on its branch lane with those on the main line:
// a load is taken behind one on the main line only while fewer than two are on the point, and one
// standing at the end of the branch lane (its outlet refusing) still counts once the main line is
// empty, until the branch outlet or the inlet has a load less.
TEST(CGLDecisionPointConveyer, LimitedModeCountsTheLoadsOnTheBranchLane)
{
    CDecisionModel model;
    CGLDecisionPointConveyer& dp = *model.m_pDp;
    dp.m_bLimitLoads = 1;
    dp.m_nMaxLoadCount = 2;
    model.m_pBranch->m_fRoom = 10.0f;
    model.m_pBranch->m_bAccept = false;
    CTestLoad* pA = model.Offer("A", DP_LOAD_BRANCH1);
    model.Offer("TOO_CLOSE", 0, 0.4f, false); // A's rear is still behind the inlet
    model.Step(12);
    model.Offer("B", 0);
    model.Step(12);
    // Room enough behind B on the main line, but two loads are on the point.
    model.Offer("C", 0, 0.4f, false);
    model.Step(200);
    EXPECT_EQ(dp.m_ChildList, CElementList{pA});
    ASSERT_EQ(model.m_pMain->m_Arrived.size(), 1u);
    EXPECT_EQ(model.m_pMain->m_Arrived.front()->m_strName, "B");
    CTestLoad* pD = model.Offer("D", 0); // one load on the point: the empty main line takes one
    model.Step(12);
    EXPECT_GT(pD->GetLocalX() - pD->m_fLength / 2.0f, 0.2f); // room behind D for a 0.4 load
    model.Offer("E", 0, 0.4f, false);                        // but D and A are two
    model.m_pBranch->m_bAccept = true;
    model.Step(200);
    EXPECT_EQ(model.m_pBranch->m_Arrived, CElementList{pA});
    EXPECT_EQ(model.m_pMain->m_Arrived.back(), pD);
}

// Arriving loads turn by the input angle; a load just taken into the branch lane is put clear of
// the main line in the next sub-step when the point says so; the sideways pusher's branch is as
// deep as its stroke, so with the branch outlet full a load longer than the stroke leaves goes
// straight on.
TEST(CGLDecisionPointConveyer, InputTurnClearOfMainAndThePushersDepth)
{
    {
        CDecisionModel model;
        CGLDecisionPointConveyer& dp = *model.m_pDp;
        dp.m_bPlaceClearOfMain = 1;
        dp.m_bInputRotation = 1;
        dp.m_fInputRotationAngle = 270.0f;
        CTestLoad* p = model.Offer("A", DP_LOAD_BRANCH1);
        EXPECT_FLOAT_EQ(p->GetLocalRotationZ(), -90.0f);
        for (int i = 0; i < 100 && dp.m_ChildList.empty(); ++i)
            model.Step();
        ASSERT_EQ(dp.m_ChildList, CElementList{p});
        EXPECT_FLOAT_EQ(p->GetLocalX(), 0.0f);
        model.Step();
        EXPECT_FLOAT_EQ(p->GetLocalX(), 0.4f); // half its length and half the main line's width
    }
    for (float fStroke : {0.3f, 1.0f})
    {
        SCOPED_TRACE(fStroke);
        CDecisionModel model;
        CGLDecisionPointConveyer& dp = *model.m_pDp;
        dp.m_nForm = CGLDecisionPointConveyer::FORM_SIDE_PUSHER;
        dp.m_fPushStroke = fStroke;
        std::vector<std::string> created;
        dp.GetCreatedNames(created);
        model.m_pBranch->m_fRoom = 0.0f;
        CTestLoad* p = model.Offer("A", DP_LOAD_BRANCH1);
        model.Step(200);
        if (fStroke < 0.5f)
        {
            EXPECT_EQ(model.m_pMain->m_Arrived, CElementList{p});
            EXPECT_EQ(p->m_Flags[0] & DP_LOAD_BRANCH1, 0u);
        }
        else
        {
            EXPECT_EQ(dp.m_ChildList, CElementList{p});
            EXPECT_TRUE(model.m_pMain->m_Arrived.empty());
        }
    }
}

// Each placing command builds its form of decision point with its kind number and the settings
// every new point starts from: its sizes, branch lanes, pusher times, weights, the
// old-format texts, its two timers and its nine PLC points in their order.
TEST(CGLDecisionPointConveyer, APlacedPointStartsWithTheSettingsOfItsForm)
{
    CTempProfile profile; // no type defaults of an earlier test
    struct Case
    {
        unsigned nCommand;
        int nRightLeft, nKind;
    };
    // The left and T forms are built as a right one first: they keep its kind number 20.
    for (const Case& c :
         {Case{32822, 1, 20}, Case{32831, 2, 20}, Case{32993, 3, 22}, Case{33628, 5, 20}})
    {
        SCOPED_TRACE(c.nCommand);
        CQoremuDoc doc;
        doc.SetFixedPlacePoint(true);
        ASSERT_TRUE(doc.OnCreationCommand(c.nCommand));
        doc.ExecutePlacement();
        ASSERT_EQ(doc.GetElementCount(), 1u);
        auto* pDp = dynamic_cast<CGLDecisionPointConveyer*>(doc.GetElements().front());
        ASSERT_NE(pDp, nullptr);
        const CGLDecisionPointConveyer& dp = *pDp;
        EXPECT_EQ(dp.m_nRightLeft, c.nRightLeft);
        EXPECT_EQ(dp.m_nKind, c.nKind);
        const std::vector<std::pair<const char*, float>> values = {
            {"Length", dp.m_fLength},
            {"Width", dp.m_fWidth},
            {"Height", dp.m_fHeight},
            {"Speed", dp.m_fSpeed},
            {"ProcessTimeLength", dp.m_fCycleTime},
            {"Kakudo", dp.m_fKakudo},
            {"BranchLength", dp.m_fBranchLength},
            {"BranchLength2", dp.m_fBranchLength2},
            {"branch position", dp.m_fBranchPosition},
            {"branch position 2", dp.m_fBranchPosition2},
            {"push time", dp.m_fPushTime},
            {"return time", dp.m_fReturnTime},
            {"push stroke", dp.m_fPushStroke},
            {"gap", dp.m_fLoadGap},
            {"main ratio", dp.m_fMainRatio},
            {"branch ratio", dp.m_fBranchRatio},
            {"branch ratio 2", dp.m_fBranchRatio2},
            {"spare length", dp.m_fRoomLength},
            {"input turn", dp.m_fInputRotationAngle},
            {"turned length angle", dp.m_fTurnedLengthAngle},
        };
        const std::vector<float> want = {2.1f,  0.4f,  0.7f,  0.8f,  1.0f, 90.0f, 1.05f,
                                         1.05f, 1.05f, 1.05f, 1.0f,  0.2f, 1.0f,  0.03f,
                                         1.0f,  1.0f,  1.0f,  1.05f, 0.0f, 0.0f};
        ASSERT_EQ(values.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(values[i].second, want[i], 1e-6f) << values[i].first;
        const std::vector<std::pair<const char*, int>> words = {
            {"Form", dp.m_nForm},
            {"Legs", dp.m_bLegs},
            {"BunkiKan", dp.m_nBunkiKan},
            {"StationNumber", dp.m_nStationNumber},
            {"BranchFlag", dp.m_bBranchFlag},
            {"pusher state", dp.m_nPusherState},
            {"queue limit", dp.m_nMaxQueueBeforeBranch},
            {"draw cache", dp.m_nDrawCache},
            {"clear of main", dp.m_bPlaceClearOfMain},
            {"input rotation", dp.m_bInputRotation},
            {"dwell", dp.m_bDwellAtBranch},
            {"limited", dp.m_bLimitLoads},
            {"capacity", dp.m_nMaxLoadCount},
            {"turn on branch", dp.m_bTurnOnBranch},
            {"random", dp.m_bRandomBranch},
            {"power", dp.m_bPower},
        };
        const std::vector<int> wantWords = {
            0, 1, c.nRightLeft == 3 ? 3 : 2, 98, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        ASSERT_EQ(words.size(), wantWords.size());
        for (std::size_t i = 0; i < wantWords.size(); ++i)
            EXPECT_EQ(words[i].second, wantWords[i]) << words[i].first;
        EXPECT_EQ(dp.m_strOldBarCode, "barcode001");
        EXPECT_EQ(dp.m_strOldDestination, "");
        for (const auto& [fR, fG, fB, fWantR, fWantG, fWantB] :
             {std::tuple{dp.m_fColor1R, dp.m_fColor1G, dp.m_fColor1B, 0.8f, 0.6f, 0.3f},
              std::tuple{dp.m_fColor2R, dp.m_fColor2G, dp.m_fColor2B, 0.4f, 0.4f, 0.9f}})
        {
            EXPECT_NEAR(fR, fWantR, 0.5f / 255.0f);
            EXPECT_NEAR(fG, fWantG, 0.5f / 255.0f);
            EXPECT_NEAR(fB, fWantB, 0.5f / 255.0f);
        }
        EXPECT_EQ(TimerLimits(doc, pDp), (std::vector<float>{1.0f, 0.2f}));
        std::vector<std::string> points;
        pDp->GetPLCPoints(points);
        std::vector<std::string> ids;
        for (const std::string& str : points)
            ids.push_back(str.substr(0, str.find(',')));
        EXPECT_EQ(ids,
                  (std::vector<std::string>{"1000021", "1000022", "1000023", "1000006", "1000027",
                                            "1000031", "1000052", "1000062", "1000063"}));
        doc.CloseDocument();
    }
}

// A placed cross point takes the right form's type defaults first and then its own section's:
// a key of its own section wins, one only the right section holds stays, and branch 2's weight
// is read because the cross section is read as the cross form.
TEST(CGLDecisionPointConveyer, APlacedCrossPointReadsTheRightSectionAndThenItsOwn)
{
    CTempProfile profile;
    std::ofstream(profile.m_strPath) << "[R_DecisionPointConveyer]\nMainLine=3\nSubLine=4\n"
                                        "[Cross_DecisionPointConveyer]\nSubLine=7\nSubLine2=6\n";
    CQoremuDoc doc;
    doc.SetFixedPlacePoint(true);
    ASSERT_TRUE(doc.OnCreationCommand(32993));
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 1u);
    auto* pCross = dynamic_cast<CGLDecisionPointConveyer3*>(doc.GetElements().front());
    ASSERT_NE(pCross, nullptr);
    EXPECT_EQ(pCross->m_nRightLeft, CGLDecisionPointConveyer::SIDE_CROSS);
    EXPECT_FLOAT_EQ(pCross->m_fMainRatio, 3.0f);    // the right section's, kept
    EXPECT_FLOAT_EQ(pCross->m_fBranchRatio, 7.0f);  // its own section's over the right one's
    EXPECT_FLOAT_EQ(pCross->m_fBranchRatio2, 6.0f); // only the cross form reads it
    EXPECT_EQ(pCross->m_nBunkiKan, 3);
    EXPECT_EQ(pCross->m_strBarCode2, "barcode000");
}

// One load at a time: a load enters branch 1 when the branch outlet's room is at least its length
// and the gap, but branch 2 only when the room is more than that; a load that cannot enter goes
// straight on with its marks cleared.
TEST(CGLDecisionPointConveyer, OneAtATimeBranchTwoNeedsMoreRoomThanItsLoadAndGap)
{
    struct Case
    {
        unsigned int nMark;
        float fRoom;
        const char* pszOutlet;
    };
    // 0.375 + 0.125: the sum is exact, so equal room is equal.
    for (const Case& c :
         {Case{DP_LOAD_BRANCH1, 0.5f, "BRANCH"}, Case{DP_LOAD_BRANCH1, 0.49f, "MAIN"},
          Case{DP_LOAD_BRANCH2, 0.5f, "MAIN"}, Case{DP_LOAD_BRANCH2, 0.51f, "BRANCH2"}})
    {
        SCOPED_TRACE(testing::Message() << c.nMark << " " << c.fRoom);
        CDecisionModel model;
        CGLDecisionPointConveyer& dp = *model.m_pDp;
        dp.m_nRightLeft = CGLDecisionPointConveyer::SIDE_CROSS;
        auto* pBranch2 = model.Add(new CTestSink("BRANCH2"));
        dp.m_pBranchNextDevice2 = pBranch2;
        dp.m_bLimitLoads = 1;
        dp.m_nMaxLoadCount = 0;
        dp.m_fLoadGap = 0.125f;
        model.m_pBranch->m_fRoom = c.fRoom;
        pBranch2->m_fRoom = c.fRoom;
        CTestLoad* p = model.Offer("A", c.nMark, 0.375f);
        model.Step(200);
        const char* pszArrived = model.m_pMain->m_Arrived == CElementList{p}     ? "MAIN"
                                 : model.m_pBranch->m_Arrived == CElementList{p} ? "BRANCH"
                                 : pBranch2->m_Arrived == CElementList{p}        ? "BRANCH2"
                                                                                 : "none";
        EXPECT_STREQ(pszArrived, c.pszOutlet);
    }
}

// A model saved while the pusher strokes out for a load, or while a load dwells at the branch
// point, runs on, opened again, as the unsaved one does: the same loads move the same way, the
// pusher goes through the same states and the dwell ends in the same sub-step.
TEST(DecisionPointFile, APointSavedMidPushOrMidDwellRunsOnAsTheUnsavedOne)
{
    struct Case
    {
        const char* pszCase;
        int nForm;
        int bDwell;
    };
    for (const Case& c :
         {Case{"mid-push", CGLDecisionPointConveyer::FORM_SIDE_PUSHER, 0}, Case{"mid-dwell", 0, 1}})
    {
        SCOPED_TRACE(c.pszCase);
        CConveyerModel model;
        auto* pDp = dynamic_cast<CGLDecisionPointConveyer*>(
            model.m_doc.PlaceElementOfClass("CGLDecisionPointConveyer", "DP"));
        ASSERT_NE(pDp, nullptr);
        CGLDecisionPointConveyer& dp = *pDp;
        dp.m_nForm = c.nForm;
        dp.m_bDwellAtBranch = c.bDwell;
        CGLConveyer* pMain = model.AddConveyer("MAIN", 20.0f);
        CGLConveyer* pBranch = model.AddConveyer("BRANCH", 20.0f);
        dp.m_pNextDevice = pMain;
        dp.m_pBranchNextDevice = pBranch;
        const std::vector<std::pair<const char*, unsigned int>> loads = {
            {"A", DP_LOAD_BRANCH1}, {"B", 0}, {"C", DP_LOAD_BRANCH1}};
        float x = 0.9f;
        for (const auto& [pszName, nMark] : loads)
        {
            CTestLoad* p = model.AddLoad(pszName, 0.3f);
            p->SetLocalX(x);
            p->m_pParentDevice = pDp;
            p->m_Flags[0] |= nMark;
            dp.m_WorkList.push_back(p);
            x -= 0.4f;
        }
        CTimerManager& timers = *model.m_doc.GetTimerManager();
        auto ready = [&dp, &c, &timers]
        {
            return c.bDwell ? dp.m_fDwellElapsed > 0.3f
                            : dp.m_nPusherState == 1 &&
                                  timers.GetTimerProgress(&dp, dp.m_nPushTimerId) > 0.3;
        };
        for (int i = 0; i < 200 && !ready(); ++i)
            model.Step();
        ASSERT_TRUE(ready());

        CQoremuDoc again;
        std::string strError;
        ASSERT_TRUE(model.ReadBackRunning(again, strError)) << strError;
        const std::string strDp = dp.m_strName;
        auto state = [&loads, &strDp](CQoremuDoc& doc)
        {
            auto* p = dynamic_cast<CGLDecisionPointConveyer*>(doc.FindElementByName(strDp));
            std::string str = p ? "pusher " + std::to_string(p->m_nPusherState) + " dwell " +
                                      std::to_string(p->m_fDwellElapsed) + " "
                                : std::string("no point ");
            for (const auto& [pszName, nMark] : loads)
            {
                CGLElement* pLoad = doc.FindElementByName(pszName);
                char sz[128];
                std::snprintf(sz, sizeof sz, "%s:%s@%.4f,%.4f/%x ", pszName,
                              pLoad && pLoad->GetParentDevice()
                                  ? pLoad->GetParentDevice()->m_strName.c_str()
                                  : "-",
                              pLoad ? pLoad->GetLocalX() : 0.0f, pLoad ? pLoad->m_fPositionY : 0.0f,
                              pLoad ? pLoad->m_Flags[0] & (DP_LOAD_BRANCH1 | DP_LOAD_WAITING) : 0u);
                str += sz;
            }
            return str;
        };
        ASSERT_EQ(state(again), state(model.m_doc));
        again.StartSimulation();
        for (int i = 0; i < 150; ++i)
        {
            model.Step();
            again.SimulationStep();
            ASSERT_EQ(state(again), state(model.m_doc)) << "step " << i;
        }
        EXPECT_EQ(pBranch->GetWorkCount(), 2);
        EXPECT_EQ(pMain->GetWorkCount(), 1);
        again.CloseDocument();
    }
}

// Without a next element the head stops with its front on the main line's end. Without a
// branch-next element the lane's first load stops with its front the gap before the lane's end;
// marked loads still enter while the lane has room beyond the main line's edge for them, and one
// that finds none goes straight on with its mark cleared.
TEST(CGLDecisionPointConveyer, MissingOutletElementsStopTheLoadsAtTheEnds)
{
    {
        CDecisionModel model;
        model.m_pDp->m_pNextDevice = nullptr;
        CTestLoad* p = model.Offer("A", 0, 0.3f);
        model.Step(200);
        EXPECT_EQ(model.m_pDp->m_WorkList, CElementList{p});
        EXPECT_NEAR(p->GetLocalX() + 0.15f, 2.1f, 1e-5f);
    }
    CDecisionModel model;
    CGLDecisionPointConveyer& dp = *model.m_pDp;
    dp.m_pBranchNextDevice = nullptr;
    std::vector<CTestLoad*> loads;
    for (const char* psz : {"A", "B", "C"})
    {
        loads.push_back(model.Offer(psz, DP_LOAD_BRANCH1, 0.3f));
        model.Step(60);
    }
    model.Step(100);
    ASSERT_EQ(dp.m_ChildList, (CElementList{loads[0], loads[1]}));
    // 1.05 - 0.03; then the gap behind A's rear (0.87 - 0.15).
    EXPECT_NEAR(loads[0]->GetLocalX() + 0.15f, 1.02f, 1e-5f);
    EXPECT_NEAR(loads[1]->GetLocalX() + 0.15f, 0.87f - 0.15f - 0.03f, 1e-5f);
    // A third 0.3 load and its gap need 0.33 of lane beyond the main line's edge (0.2 in): B's
    // rear at 0.39 leaves 0.19.
    EXPECT_EQ(model.m_pMain->m_Arrived, CElementList{loads[2]});
    EXPECT_EQ(loads[2]->m_Flags[0] & DP_LOAD_BRANCH1, 0u);
}

// An accepted load is traced with its barcode, stands at the inlet on the centre line and is
// carried by the point; a load refused for want of room is neither traced nor moved.
TEST(CGLDecisionPointConveyer, AnArrivingLoadIsTracedAndStandsAtTheInlet)
{
    const bool bWas = CGLConveyer::s_bTraceTexts;
    CGLConveyer::s_bTraceTexts = true;
    CConveyerModelOf<CTraceKeepingDoc> model;
    auto* pDp = new CGLDecisionPointConveyer;
    pDp->m_strName = "DP";
    model.Add(pDp);
    pDp->SetDocument(&model.m_doc);
    CTestLoad* pA = model.AddLoad("A", 1.6f);
    pA->SetLocalX(0.7f);
    pA->m_fPositionY = 0.2f;
    pA->SetPlacedDevice(1);
    CTestLoad* pB = model.AddLoad("B", 1.2f); // A at the inlet leaves it no room
    pB->SetLocalX(0.4f);
    model.m_doc.m_Lines.clear();
    const int nA = pDp->AddBox(pA);
    const int nB = pDp->AddBox(pB);
    CGLConveyer::s_bTraceTexts = bWas;
    ASSERT_EQ(nA, 1);
    EXPECT_EQ(nB, 0);
    ASSERT_EQ(model.m_doc.m_Lines.size(), 1u);
    EXPECT_EQ(model.m_doc.m_Lines[0].strText, "A arrived at here. Barcode is BC_A.");
    EXPECT_EQ(model.m_doc.m_Lines[0].nSeverity, 0);
    EXPECT_EQ(model.m_doc.m_Lines[0].nKind, 1);
    EXPECT_EQ(pA->GetLocalX(), 0.0f);
    EXPECT_EQ(pA->m_fPositionY, 0.0f);
    EXPECT_EQ(pA->GetParentDevice(), pDp);
    EXPECT_EQ(pA->IsPlacedDevice(), 0);
    EXPECT_EQ(pDp->m_WorkList, CElementList{pA});
    EXPECT_EQ(pB->GetLocalX(), 0.4f);
    EXPECT_EQ(pB->GetParentDevice(), nullptr);
}

// The run reset, as the document runs it at a run start, sends a pusher caught mid-push back,
// forgets a dwell half waited and clears the trigger bit: the next run's load waits its whole
// push time (1.0 s from its request) or its whole dwell (more than 1.0 s) again.
TEST(CGLDecisionPointConveyer, TheRunResetStartsAPushOrADwellCaughtMidWayAfresh)
{
    for (const int nForm : {static_cast<int>(CGLDecisionPointConveyer::FORM_SIDE_PUSHER),
                            static_cast<int>(CGLDecisionPointConveyer::FORM_PLAIN)})
    {
        SCOPED_TRACE(nForm);
        const bool bPusher = nForm == CGLDecisionPointConveyer::FORM_SIDE_PUSHER;
        CDecisionModel model;
        CGLDecisionPointConveyer& dp = *model.m_pDp;
        dp.m_nForm = nForm;
        dp.m_bDwellAtBranch = 1;
        std::vector<std::string> created;
        dp.GetCreatedNames(created);
        ASSERT_EQ(dp.ReadPLCPoint(1000062, 1), 1);
        CTestLoad* p = model.Offer("A", DP_LOAD_BRANCH1);
        for (int i = 0; i < 60 && dp.m_nPusherState == 0 && (p->m_Flags[0] & DP_LOAD_WAITING) == 0;
             ++i)
            model.Step();
        model.Step(10); // half of the push or of the dwell
        ASSERT_EQ(dp.m_nPusherState != 0, bPusher);
        ASSERT_EQ(dp.m_fDwellElapsed > 0.4f, !bPusher);

        model.m_doc.OnSimulationReset();
        EXPECT_EQ(dp.m_nPusherState, 0);
        EXPECT_EQ(dp.PusherStroke(), 0.0);
        EXPECT_EQ(dp.GetPLCSignalBit(1000031), 1); // back
        EXPECT_EQ(dp.m_fDwellElapsed, 0.0f);
        EXPECT_EQ(dp.m_nControlWord & 0x4000u, 0u);

        int nSteps = 0;
        for (; nSteps < 60 && dp.m_ChildList.empty(); ++nSteps)
            model.Step();
        ASSERT_EQ(dp.m_ChildList, CElementList{p});
        // Both count from the first sub-step after the reset: the push's request counts its own
        // sub-step, the dwell ends once more than 1.0 s has added up.
        if (bPusher)
        {
            EXPECT_NEAR(nSteps * 0.05, 1.0, 1e-6);
        }
        else
        {
            EXPECT_NEAR(nSteps * 0.05, 1.0, 0.051);
        }
    }
}

// A deleted last load of the main line or of a branch lane adds its length to the element's
// spare length value (half the Length, 1.05, to start with); a load with one behind it adds
// nothing.
TEST(CGLDecisionPointConveyer, ADeletedLastLoadOfALaneAddsItsLengthToTheSpareLength)
{
    CDecisionModel model;
    CGLDecisionPointConveyer& dp = *model.m_pDp;
    dp.m_nRightLeft = CGLDecisionPointConveyer::SIDE_CROSS;
    ASSERT_FLOAT_EQ(dp.m_fRoomLength, 1.05f);
    CTestLoad* pMainHead = model.Place("MAIN_HEAD", 1.5f, 0.2f);
    CTestLoad* pMainLast = model.Place("MAIN_LAST", 0.5f, 0.25f);
    auto onLane = [&](CElementList& lane, const char* pszName, float x, float fLength)
    {
        CTestLoad* p = model.AddLoad(pszName, fLength);
        p->SetLocalX(x);
        p->m_pParentDevice = &dp;
        lane.push_back(p);
        return p;
    };
    CTestLoad* pLane1Head = onLane(dp.m_ChildList, "LANE1_HEAD", 0.8f, 0.3f);
    CTestLoad* pLane1Last = onLane(dp.m_ChildList, "LANE1_LAST", 0.3f, 0.35f);
    CTestLoad* pLane2Last = onLane(dp.m_BranchList2, "LANE2_LAST", 0.5f, 0.15f);
    struct
    {
        CTestLoad* pLoad;
        float fSpare; // the value after its deletion
    } const aCases[] = {
        {pMainHead, 1.05f},  {pLane1Head, 1.05f}, {pMainLast, 1.3f},
        {pLane1Last, 1.65f}, {pLane2Last, 1.8f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pLoad->m_strName);
        model.m_doc.SelectElement(c.pLoad);
        model.m_doc.OnDelete();
        EXPECT_NEAR(dp.m_fRoomLength, c.fSpare, 1e-5f);
    }
    EXPECT_EQ(dp.GetWorkCount(), 0);
}

// Loads fed one by one to a point in random mode reach the outlets the draw sends them to: with
// weights 1 and 1 about half of them take branch 1; with both weights 0 all go straight on; in
// the cross form with only branch 2 weighted all take branch 2.
TEST(CGLDecisionPointConveyer, RandomModeSendsFedLoadsToTheOutletsByTheirWeights)
{
    struct
    {
        int nSide;
        float fMain, fBranch, fBranch2;
        int nMainLow, nMainHigh, nBranch2; // arrivals of 100 at the main outlet and at branch 2
    } const aCases[] = {
        {CGLDecisionPointConveyer::SIDE_RIGHT, 1.0f, 1.0f, 0.0f, 35, 65, 0},
        {CGLDecisionPointConveyer::SIDE_RIGHT, 0.0f, 0.0f, 0.0f, 100, 100, 0},
        {CGLDecisionPointConveyer::SIDE_CROSS, 0.0f, 0.0f, 1.0f, 0, 0, 100},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.nSide << " " << c.fMain << " " << c.fBranch << " " << c.fBranch2);
        CDecisionModel model;
        CGLDecisionPointConveyer& dp = *model.m_pDp;
        CTestSink* pBranch2 = model.Add(new CTestSink("BRANCH2"));
        dp.m_pBranchNextDevice2 = pBranch2;
        dp.m_nRightLeft = c.nSide;
        dp.m_bRandomBranch = 1;
        dp.m_fMainRatio = c.fMain;
        dp.m_fBranchRatio = c.fBranch;
        dp.m_fBranchRatio2 = c.fBranch2;
        qrand::Seed(7);
        for (int i = 0; i < 100; ++i)
        {
            CTestLoad* p = model.AddLoad("L" + std::to_string(i), 0.3f);
            ASSERT_EQ(dp.AddBox(p), 1) << i;
            model.Step(20); // 1 s: a branching load holds the line back for about half of it
        }
        model.Step(100);
        const int nMain = static_cast<int>(model.m_pMain->m_Arrived.size());
        EXPECT_GE(nMain, c.nMainLow);
        EXPECT_LE(nMain, c.nMainHigh);
        EXPECT_EQ(static_cast<int>(pBranch2->m_Arrived.size()), c.nBranch2);
        EXPECT_EQ(nMain + static_cast<int>(model.m_pBranch->m_Arrived.size()) +
                      static_cast<int>(pBranch2->m_Arrived.size()),
                  100);
    }
}
