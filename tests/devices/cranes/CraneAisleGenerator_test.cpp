#include "control/GLIOSection2.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "devices/conveyors/GLTurnConveyer.h"
#include "devices/cranes/CraneAisleGenerator.h"
#include "devices/cranes/GLCrane.h"
#include "document/QoremuDoc.h"
#include "tests/support/ServerFrame.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The program's frame with the crane-aisle layout dialog answered as the test says.
class CAisleShell : public CServerFrame
{
public:
    bool EditCraneAisleParameters(SCraneAisleParameters& values) override
    {
        ++m_nAsked;
        if (!m_bAccept)
            return false;
        values = m_Values;
        return true;
    }
    SCraneAisleParameters m_Values;
    bool m_bAccept = true;
    int m_nAsked = 0;
};

// The model's elements that are of the class, in element-list order.
template <class T> std::vector<T*> Of(const CQoremuDoc& doc)
{
    std::vector<T*> out;
    for (CGLElement* p : doc.GetElements())
        if (auto* q = dynamic_cast<T*>(p); q != nullptr && typeid(*q) == typeid(T))
            out.push_back(q);
    return out;
}

// Follows the next links from p until it comes back or runs out; the count of hops.
int LoopLength(CGLElement* pStart)
{
    int n = 0;
    for (CGLElement* p = pStart; p != nullptr && n < 1000;)
    {
        p = p->m_pNextDevice;
        ++n;
        if (p == pStart)
            return n;
    }
    return -1;
}

SCraneAisleParameters Layout(int nCranes, int nLevels, int nTurn)
{
    SCraneAisleParameters v;
    v.m_nCraneNum = nCranes;
    v.m_nIOSectionNum = nLevels;
    v.m_nTurn = nTurn;
    v.ResetLists();
    return v;
}

std::string NameOf(const char* pszPrefix, const CGLElement* p)
{
    return CQoremuDoc::FormatElementName(pszPrefix, p->m_nId);
}
} // namespace

TEST(CCraneAisleGenerator, TheDefaultAisleIsOneCraneAndOneClosedLoop)
{
    CQoremuDoc doc;
    const float x0 = 4.0f, y0 = -2.0f;
    const CCraneAisleGenerator gen(x0, 0.0f, y0, doc, Layout(1, 1, 1));

    const auto cranes = Of<CGLCrane>(doc);
    ASSERT_EQ(cranes.size(), 1u);
    EXPECT_EQ(cranes[0]->GetCraneNo(), 1);
    EXPECT_EQ(cranes[0]->GetFirstBank(), 1);
    EXPECT_EQ(cranes[0]->GetBayCount(), 10);
    EXPECT_EQ(cranes[0]->GetLevelCount(), 5);
    EXPECT_FLOAT_EQ(cranes[0]->GetPositionX(), x0);
    EXPECT_EQ(cranes[0]->m_strName, NameOf("CRANE_", cranes[0]));

    const auto stations = Of<CGLIOSection2>(doc);
    ASSERT_EQ(stations.size(), 2u);
    EXPECT_EQ(stations[0]->m_strName, NameOf("OUTPUT_", stations[0]));
    EXPECT_EQ(stations[0]->GetDirection(), 1);
    EXPECT_EQ(stations[1]->m_strName, NameOf("INPUT_", stations[1]));
    EXPECT_EQ(stations[1]->GetDirection(), 0);
    EXPECT_EQ(stations[0]->GetParentDevice(), cranes[0]);

    const auto merges = Of<CGLMergeConveyer>(doc);
    const auto straights = Of<CGLConveyer>(doc);
    const auto points = Of<CGLDecisionPointConveyer>(doc);
    const auto leftPoints = Of<CGLLeftDecisionPointConveyer>(doc);
    const auto turns = Of<CGLRightTurnConveyer>(doc);
    ASSERT_EQ(merges.size(), 2u);
    ASSERT_EQ(straights.size(), 1u); // no connector after the only crane
    ASSERT_EQ(points.size(), 1u);
    ASSERT_EQ(leftPoints.size(), 1u);
    ASSERT_EQ(turns.size(), 4u);
    EXPECT_TRUE(Of<CGLLeftTurnConveyer>(doc).empty());

    CGLMergeConveyer* pMerge = merges[0];
    EXPECT_EQ(pMerge->m_strName, NameOf("LEFT_MERGE_CONVEYER_", pMerge));
    EXPECT_NEAR(pMerge->GetPositionX(), x0 - 1.3f, 1e-5);
    EXPECT_NEAR(straights[0]->GetLength(), 1.5f, 1e-5);
    EXPECT_NEAR(straights[0]->GetPositionX(), x0, 1e-5);
    EXPECT_EQ(straights[0]->m_strName, NameOf("STRAIGHT_CONVEYER_", straights[0]));
    EXPECT_NEAR(points[0]->GetPositionX(), x0 + 1.3f, 1e-5);
    EXPECT_NEAR(points[0]->GetBranchPosition(), 0.55f, 1e-5);
    EXPECT_NEAR(points[0]->GetBranchPosition2(), 0.55f, 1e-5);
    EXPECT_EQ(points[0]->m_strName, NameOf("DECISION_POINT_CONVEYER_", points[0]));
    // The junction pieces lie on one line.
    EXPECT_NEAR(pMerge->GetPositionY(), straights[0]->GetPositionY(), 1e-5);
    EXPECT_NEAR(pMerge->GetPositionY(), points[0]->GetPositionY(), 1e-5);

    // The return line: one merge and one decision point of (2.6 + 1.1) / 2.
    EXPECT_NEAR(merges[1]->GetLength(), 1.85f, 1e-5);
    EXPECT_NEAR(leftPoints[0]->GetLength(), 1.85f, 1e-5);
    EXPECT_NEAR(leftPoints[0]->GetBranchPosition(), 0.925f, 1e-5);
    EXPECT_NEAR(leftPoints[0]->GetBranchPosition2(), 0.925f, 1e-5);
    EXPECT_EQ(merges[1]->m_strName, NameOf("LEFT_MERGE_CONVEYER_", merges[1]));
    EXPECT_EQ(leftPoints[0]->m_strName, NameOf("DECISION_POINT_CONVEYER_", leftPoints[0]));
    for (CGLElement* p : turns)
        EXPECT_EQ(p->m_strName, NameOf("RIGHT_CONVEYER_", p));

    // merge, straight, decision point, two turns, return merge and point, two turns: closed.
    ASSERT_EQ(gen.GetLineStarts().size(), 1u);
    EXPECT_EQ(gen.GetLineStarts()[0], pMerge);
    EXPECT_EQ(LoopLength(pMerge), 9);
    EXPECT_EQ(turns[3]->m_pNextDevice, pMerge);
    EXPECT_EQ(points[0]->m_pNextDevice, turns[0]);
    EXPECT_EQ(stations[0]->m_pNextDevice, pMerge);
    // The output station feeds the merge's branch inlet; the input station is the decision
    // point's branch outlet.
    EXPECT_EQ(pMerge->IsInputOf(stations[0]), 1);
    EXPECT_EQ(points[0]->m_pBranchNextDevice, stations[1]);
    EXPECT_EQ(stations[1]->m_pNextDevice, nullptr);

    for (CGLElement* p : doc.GetElements())
        if (dynamic_cast<CGLCrane*>(p) == nullptr)
        {
            SCOPED_TRACE(p->m_strName);
            EXPECT_NEAR(p->m_fHeight, 0.5f, 1e-6);
        }
    // Every name is issued with its number.
    std::vector<int> ids;
    for (CGLElement* p : doc.GetElements())
        ids.push_back(p->m_nId);
    EXPECT_EQ(ids.size(), 12u);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    // Nothing to undo: the aisle stays.
    EXPECT_FALSE(doc.CanUndo());
}

TEST(CCraneAisleGenerator, TwoCranesArePitchedAndJoinedByOneConnector)
{
    CQoremuDoc doc;
    SCraneAisleParameters v = Layout(2, 1, 1);
    v.m_CraneNo = {7, 8};
    v.m_BankStart = {1, 3};
    const CCraneAisleGenerator gen(0.0f, 0.0f, 0.0f, doc, v);
    const auto cranes = Of<CGLCrane>(doc);
    ASSERT_EQ(cranes.size(), 2u);
    const float fWidth = cranes[0]->GetWidth();
    const float fPitch = 3 * fWidth + 0.2f;
    EXPECT_NEAR(gen.GetPitch(), fPitch, 1e-5);
    EXPECT_NEAR(cranes[1]->GetPositionX(), 0.8f + fPitch, 1e-5);
    EXPECT_EQ(cranes[1]->GetCraneNo(), 8);
    EXPECT_EQ(cranes[1]->GetFirstBank(), 3);

    const auto points = Of<CGLDecisionPointConveyer>(doc);
    ASSERT_EQ(points.size(), 2u);
    auto* pConnector = dynamic_cast<CGLConveyer*>(points[0]->m_pNextDevice);
    ASSERT_NE(pConnector, nullptr);
    EXPECT_NEAR(pConnector->GetLength(), fPitch - 2.6f - 1.1f + 0.8f, 1e-4);
    // The connector ends where the second crane's merge begins.
    const auto merges = Of<CGLMergeConveyer>(doc);
    EXPECT_NEAR(pConnector->GetPositionX() + pConnector->GetLength() / 2,
                merges[1]->GetPositionX() - merges[1]->GetLength() / 2, 1e-4);
    EXPECT_EQ(pConnector->m_pNextDevice, merges[1]);
    EXPECT_NE(dynamic_cast<CGLTurnConveyer*>(points[1]->m_pNextDevice), nullptr);
    EXPECT_EQ(LoopLength(gen.GetLineStarts()[0]), 13);
}

TEST(CCraneAisleGenerator, EveryLevelIsItsOwnLoopAroundTheSameCranes)
{
    CQoremuDoc doc;
    SCraneAisleParameters v = Layout(2, 3, 1);
    v.m_Heights = {0.4, 1.4, 2.4};
    const CCraneAisleGenerator gen(0.0f, 0.0f, 0.0f, doc, v);
    ASSERT_EQ(Of<CGLCrane>(doc).size(), 2u);
    for (CGLCrane* p : Of<CGLCrane>(doc))
        EXPECT_EQ(p->GetIOSectionList().size(), 6u);
    ASSERT_EQ(gen.GetLineStarts().size(), 3u);
    for (int g = 0; g < 3; ++g)
    {
        SCOPED_TRACE(g);
        CGLElement* pStart = gen.GetLineStarts()[static_cast<std::size_t>(g)];
        ASSERT_NE(pStart, nullptr);
        EXPECT_NEAR(pStart->m_fHeight, v.m_Heights[static_cast<std::size_t>(g)], 1e-6);
        EXPECT_EQ(LoopLength(pStart), 13);
    }
}

TEST(CCraneAisleGenerator, ReverseLoopsPointEveryLinkTheOtherWay)
{
    CQoremuDoc forwardDoc, reverseDoc;
    const CCraneAisleGenerator forward(0.0f, 0.0f, 0.0f, forwardDoc, Layout(2, 1, 1));
    const CCraneAisleGenerator reverse(0.0f, 0.0f, 0.0f, reverseDoc, Layout(2, 1, 0));
    EXPECT_TRUE(Of<CGLRightTurnConveyer>(reverseDoc).empty());
    EXPECT_EQ(Of<CGLLeftTurnConveyer>(reverseDoc).size(), 4u);
    EXPECT_TRUE(Of<CGLLeftDecisionPointConveyer>(reverseDoc).empty());
    EXPECT_EQ(Of<CGLDecisionPointConveyer>(reverseDoc).size(), 3u);
    const auto merges = Of<CGLMergeConveyer>(reverseDoc);
    ASSERT_EQ(merges.size(), 3u);
    for (CGLMergeConveyer* p : merges)
        EXPECT_EQ(p->m_strName, NameOf("RIGHT_MERGE_CONVEYER_", p));
    for (CGLLeftTurnConveyer* p : Of<CGLLeftTurnConveyer>(reverseDoc))
        EXPECT_EQ(p->m_strName, NameOf("LEFT_CONVEYER_", p));
    for (CGLDecisionPointConveyer* p : Of<CGLDecisionPointConveyer>(reverseDoc))
        EXPECT_EQ(p->m_strName, NameOf("DECISION_POINT_CONVEYER_", p));
    for (CGLConveyer* p : Of<CGLConveyer>(reverseDoc))
        EXPECT_EQ(p->m_strName, NameOf("STRAIGHT_CONVEYER_", p));
    // The junction pieces stand where the forward ones do.
    const auto fwdMerges = Of<CGLMergeConveyer>(forwardDoc);
    for (std::size_t i = 0; i < 2; ++i)
    {
        EXPECT_NEAR(merges[i]->GetPositionX(), fwdMerges[i]->GetPositionX(), 1e-5);
        EXPECT_NEAR(merges[i]->GetPositionY(), fwdMerges[i]->GetPositionY(), 1e-5);
    }
    // The first crane's merge now ends the line: the loop runs back into it from the far side.
    CGLElement* pStart = reverse.GetLineStarts()[0];
    ASSERT_EQ(pStart, merges[0]);
    EXPECT_EQ(LoopLength(pStart), 13);
    auto* pStraight = Of<CGLConveyer>(reverseDoc)[0];
    EXPECT_EQ(pStraight->m_pNextDevice, merges[0]);
    const auto reverseStations = Of<CGLIOSection2>(reverseDoc);
    EXPECT_EQ(reverseStations[0]->m_pNextDevice, merges[0]);
    EXPECT_EQ(merges[0]->IsInputOf(reverseStations[0]), 1);
    EXPECT_EQ(Of<CGLDecisionPointConveyer>(reverseDoc)[0]->m_pBranchNextDevice, reverseStations[1]);
}

// Reverse loops build the crane line of forward loops: the same pieces, one for one, of the same
// lengths at the same places; only the turns and the return line differ.
TEST(CCraneAisleGenerator, ReverseLoopsLayTheirCraneLineWhereForwardLoopsDo)
{
    CQoremuDoc forwardDoc, reverseDoc;
    const CCraneAisleGenerator forward(1.0f, 0.0f, 2.0f, forwardDoc, Layout(3, 1, 1));
    const CCraneAisleGenerator reverse(1.0f, 0.0f, 2.0f, reverseDoc, Layout(3, 1, 0));
    const auto CraneLine = [](const CQoremuDoc& doc, float yLine)
    {
        std::vector<CGLElement*> line;
        for (CGLElement* p : doc.GetElements())
            if (dynamic_cast<CGLCrane*>(p) == nullptr &&
                dynamic_cast<CGLIOSection2*>(p) == nullptr &&
                dynamic_cast<CGLTurnConveyer*>(p) == nullptr &&
                std::fabs(p->GetPositionY() - yLine) < 1e-3f)
                line.push_back(p);
        return line;
    };
    const float yLine = Of<CGLMergeConveyer>(forwardDoc)[0]->GetPositionY();
    const auto fwd = CraneLine(forwardDoc, yLine);
    const auto rev = CraneLine(reverseDoc, yLine);
    ASSERT_EQ(fwd.size(), 3u * 3u + 2u); // merge, straight, decision point; two connectors
    ASSERT_EQ(rev.size(), fwd.size());
    for (std::size_t i = 0; i < fwd.size(); ++i)
    {
        SCOPED_TRACE(fwd[i]->m_strName);
        EXPECT_EQ(typeid(*rev[i]), typeid(*fwd[i]));
        EXPECT_NEAR(rev[i]->GetPositionX(), fwd[i]->GetPositionX(), 1e-5);
        EXPECT_NEAR(rev[i]->GetLength(), fwd[i]->GetLength(), 1e-5);
    }
}

// The merges join from the side the loop turns to: left merges (side 2) in forward loops, right
// merges (side 1) in reverse loops, at the cranes and on the return line alike.
TEST(CCraneAisleGenerator, EveryMergeJoinsFromTheSideItsLoopTurnsTo)
{
    for (const auto& [nTurn, nSide] : {std::pair{1, 2}, std::pair{0, 1}})
    {
        SCOPED_TRACE(nTurn);
        CQoremuDoc doc;
        SCraneAisleParameters v = Layout(2, 2, nTurn);
        v.m_nBranchNum = 2;
        const CCraneAisleGenerator gen(0.0f, 0.0f, 0.0f, doc, v);
        const auto merges = Of<CGLMergeConveyer>(doc);
        ASSERT_EQ(merges.size(), 8u); // per level two at the cranes and two on the return line
        for (CGLMergeConveyer* p : merges)
            EXPECT_EQ(p->GetRightLeft(), nSide) << p->m_strName;
    }
}

// The return line runs parallel to the crane line, a width and the conveyor distance beside it,
// and its pieces follow one another without gaps, in both loop directions.
TEST(CCraneAisleGenerator, TheReturnLineLiesAWidthAndTheDistanceBesideTheCraneLine)
{
    for (const int nTurn : {1, 0})
    {
        SCOPED_TRACE(nTurn);
        CQoremuDoc doc;
        SCraneAisleParameters v = Layout(2, 1, nTurn);
        v.m_nBranchNum = 2;
        v.m_dConveyerDistance = 4.0;
        const CCraneAisleGenerator gen(0.0f, 0.0f, 0.0f, doc, v);
        const auto merges = Of<CGLMergeConveyer>(doc);
        ASSERT_EQ(merges.size(), 4u); // two at the cranes, two on the return line
        const float yL = merges[0]->GetPositionY();
        std::vector<CGLElement*> line = {merges[2], merges[3]};
        for (CGLElement* p : doc.GetElements())
            if (p->GetPositionY() > yL + 1.0f &&
                dynamic_cast<CGLDecisionPointConveyer*>(p) != nullptr)
                line.push_back(p);
        ASSERT_EQ(line.size(), 4u);
        // (len (N - 1) + (2.6 + w) N) / (2 BranchNum), len = P - 2.6 - w + CraneSpace.
        const float fLen = gen.GetPitch() - 2.6f - 1.1f + 0.8f;
        const float d = (fLen + 2 * (2.6f + 1.1f)) / 4;
        for (std::size_t i = 0; i < line.size(); ++i)
        {
            SCOPED_TRACE(line[i]->m_strName);
            EXPECT_NEAR(line[i]->GetPositionY(), yL + 1.1f + 4.0f, 1e-4);
            EXPECT_NEAR(line[i]->GetLength(), d, 1e-4);
            if (i > 0)
            {
                EXPECT_NEAR(line[i - 1]->GetPositionX() - line[i]->GetPositionX(), d, 1e-4);
            }
        }
    }
}

// Every turn of the loops carries its loads along both of its legs: its run is the two together.
TEST(CCraneAisleGenerator, EveryTurnRunsBothOfItsLegs)
{
    for (const int nTurn : {1, 0})
    {
        SCOPED_TRACE(nTurn);
        CQoremuDoc doc;
        const CCraneAisleGenerator gen(0.0f, 0.0f, 0.0f, doc, Layout(2, 1, nTurn));
        std::vector<CGLTurnConveyer*> turns;
        for (CGLElement* p : doc.GetElements())
            if (auto* pTurn = dynamic_cast<CGLTurnConveyer*>(p))
                turns.push_back(pTurn);
        ASSERT_EQ(turns.size(), 4u);
        for (CGLTurnConveyer* p : turns)
        {
            EXPECT_GT(p->GetStartLength() + p->GetEndLength(), 1.5f) << p->m_strName;
            EXPECT_NEAR(p->GetLength(), p->GetStartLength() + p->GetEndLength(), 1e-5)
                << p->m_strName;
        }
    }
}

TEST(CCraneAisleGenerator, ShortListsArePaddedAndBadCountsBuildNothing)
{
    CQoremuDoc doc;
    SCraneAisleParameters v = Layout(3, 2, 1);
    v.m_CraneNo = {5};   // the rest default to 2, 3
    v.m_Heights.clear(); // 0.5, 1.0
    const CCraneAisleGenerator gen(0.0f, 0.0f, 0.0f, doc, v);
    const auto cranes = Of<CGLCrane>(doc);
    ASSERT_EQ(cranes.size(), 3u);
    EXPECT_EQ(cranes[0]->GetCraneNo(), 5);
    EXPECT_EQ(cranes[2]->GetCraneNo(), 3);
    EXPECT_NEAR(gen.GetLineStarts()[1]->m_fHeight, 1.0f, 1e-6);

    CQoremuDoc empty;
    SCraneAisleParameters bad = Layout(1, 1, 1);
    bad.m_nBranchNum = 0; // would divide the return line by zero
    const CCraneAisleGenerator none(0.0f, 0.0f, 0.0f, empty, bad);
    EXPECT_TRUE(empty.GetElements().empty());
}

TEST(CCraneAisleGenerator, TheCommandAsksForTheLayoutAndBuildsAtTheClick)
{
    CQoremuDoc doc;
    CAisleShell shell;
    shell.m_Values = Layout(2, 1, 1);
    doc.SetShell(&shell);
    doc.SetFixedPlacePoint(true, 3.0, 0.0, 1.0);

    shell.m_bAccept = false;
    ASSERT_TRUE(doc.OnCreationCommand(33860));
    EXPECT_FALSE(doc.IsPlacing()); // cancelled: nothing armed
    shell.m_bAccept = true;
    ASSERT_TRUE(doc.OnCreationCommand(33860));
    EXPECT_EQ(shell.m_nAsked, 2);
    ASSERT_TRUE(doc.IsPlacing());
    EXPECT_EQ(doc.GetCraneAisleParameters().m_nCraneNum, 2);
    doc.ExecutePlacement();
    const auto cranes = Of<CGLCrane>(doc);
    ASSERT_EQ(cranes.size(), 2u);
    EXPECT_FLOAT_EQ(cranes[0]->GetPositionX(), 3.0f);
    EXPECT_FLOAT_EQ(cranes[0]->GetPositionY(), 1.0f);
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_TRUE(doc.GetCraneAisleParameters().m_CraneNo.empty());
    doc.SetShell(nullptr);
}

// A decision point of a new aisle turned into a side pusher pushes its loads through the input
// station to the crane in the first run, in both loop directions: the pusher's timers come with the
// aisle, not only with a model read again.
TEST(CCraneAisleGenerator, ANewAislesDecisionPointPushesLoadsIntoItsInputStation)
{
    for (const int nTurn : {1, 0})
    {
        SCOPED_TRACE(nTurn);
        CQoremuDoc doc;
        CAisleShell shell;
        shell.m_Values = Layout(1, 1, nTurn);
        doc.SetShell(&shell);
        doc.SetFixedPlacePoint(true, 0.0, 0.0, 0.0);
        ASSERT_TRUE(doc.OnCreationCommand(33860));
        doc.ExecutePlacement();
        const auto points = Of<CGLDecisionPointConveyer>(doc);
        ASSERT_FALSE(points.empty());
        CGLDecisionPointConveyer* pPoint = points.front(); // the junction's, made first
        const auto stations = Of<CGLIOSection2>(doc);
        ASSERT_EQ(stations.size(), 2u);
        CGLIOSection2* pInput = stations.back();
        pPoint->m_nForm = CGLDecisionPointConveyer::FORM_SIDE_PUSHER;
        pPoint->m_bRandomBranch = 1; // every load to the branch
        pPoint->m_fMainRatio = 0.0f;
        pPoint->m_fBranchRatio = 1.0f;
        doc.SetFixedStepMode(true);
        doc.SetFixedStep(0.05);
        doc.StartSimulation();
        CGLElement* pBox = doc.CreateBox();
        pBox->SetSize(0.3f, 0.3f, 0.3f);
        ASSERT_EQ(pPoint->AddBox(pBox), 1);
        for (int i = 0; i < 400; ++i) // 20 s
            doc.SimulationStep();
        // Through the input station to the crane, which takes it from there.
        EXPECT_EQ(pBox->GetParentDevice(), pInput->GetParentDevice());
        doc.SetShell(nullptr);
    }
}

namespace
{
// Places an aisle as the user does: the command, the layout dialog answered, the click.
void PlaceByCommand(CQoremuDoc& doc, const SCraneAisleParameters& v, float x, float y)
{
    CAisleShell shell;
    shell.m_Values = v;
    doc.SetShell(&shell);
    doc.SetFixedPlacePoint(true, x, 0.0, y);
    ASSERT_TRUE(doc.OnCreationCommand(33860));
    doc.ExecutePlacement();
    doc.SetShell(nullptr);
}

// A rotation about the height axis in [0, 360).
float Turned(const CGLElement* p)
{
    const float f = std::fmod(p->GetRotationZ(), 360.0f);
    return f < 0.0f ? f + 360.0f : f;
}
} // namespace

// The layout's bay and level counts, which differ from a crane's own defaults here, make every
// crane's rack: each crane is rebuilt with them, not with the counts it was made with.
TEST(CCraneAisleGenerator, EveryCraneIsBuiltWithTheLayoutsBaysAndLevels)
{
    SCraneAisleParameters v = Layout(2, 1, 1);
    v.m_nBayCount = 14;
    v.m_nLevelCount = 7;
    CQoremuDoc doc;
    PlaceByCommand(doc, v, 0.0f, 0.0f);
    const auto cranes = Of<CGLCrane>(doc);
    ASSERT_EQ(cranes.size(), 2u);
    for (CGLCrane* p : cranes)
    {
        SCOPED_TRACE(p->m_strName);
        EXPECT_EQ(p->GetBayCount(), 14);
        EXPECT_EQ(p->GetLevelCount(), 7);
        ASSERT_GE(p->GetBankCount(), 1);
        EXPECT_EQ(p->GetCellCount(), p->GetBankCount() * 14 * 7);
        EXPECT_GE(p->CellIndex(1, 14, 7), 0);
        EXPECT_EQ(p->CellIndex(1, 15, 1), -1);
        EXPECT_EQ(p->CellIndex(1, 1, 8), -1);
    }
}

// The four turns of a loop stand where the legs of the line meet them, turned to carry the loop
// round, and the line pieces face the way the loop runs, in both loop directions.
TEST(CCraneAisleGenerator, TurnsAndLinePiecesStandAndFaceAsTheLoopRuns)
{
    struct SPlace
    {
        float dx, dy, fRotation; // from the reference piece
    };
    struct SCase
    {
        int nTurn;
        SPlace far1, far2, near1, near2; // far from the junction's decision point, near from Q
        float fJunction, fReturn;        // rotation of the crane-line and the return-line pieces
    };
    // w = 1.1, a = 1.5, ConveyerDistance = 5: a turn's short leg w/2 + a = 2.05.
    const SCase cases[] = {
        {1,
         {3.9f - 1.3f, -0.55f, 0.0f},
         {0.55f, 6.65f, 270.0f},
         {-2.05f, 0.55f, 180.0f},
         {-0.55f, -6.65f, 90.0f},
         0.0f,
         180.0f},
        {0,
         {2.05f, 0.0f, 90.0f},
         {0.55f, 5.55f, 0.0f},
         {0.55f - 2.05f, 0.0f, 270.0f},
         {-0.55f, -5.55f, 180.0f},
         180.0f,
         0.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.nTurn);
        CQoremuDoc doc;
        PlaceByCommand(doc, Layout(1, 1, c.nTurn), 2.0f, 1.0f);
        std::vector<CGLTurnConveyer*> turns;
        for (CGLElement* p : doc.GetElements())
            if (auto* pTurn = dynamic_cast<CGLTurnConveyer*>(p))
                turns.push_back(pTurn);
        ASSERT_EQ(turns.size(), 4u);
        std::vector<CGLDecisionPointConveyer*> points;
        for (CGLElement* p : doc.GetElements())
            if (auto* pPoint = dynamic_cast<CGLDecisionPointConveyer*>(p))
                points.push_back(pPoint);
        ASSERT_EQ(points.size(), 2u);
        const CGLElement* pE = points[0]; // the junction's
        const CGLElement* pQ = points[1]; // the return line's last
        const auto expect = [](const CGLElement* p, float x, float y, float fRotation)
        {
            SCOPED_TRACE(p->m_strName);
            EXPECT_NEAR(p->GetPositionX(), x, 1e-4);
            EXPECT_NEAR(p->GetPositionY(), y, 1e-4);
            EXPECT_NEAR(Turned(p), fRotation, 1e-3);
        };
        expect(turns[0], pE->GetPositionX() + c.far1.dx, pE->GetPositionY() + c.far1.dy,
               c.far1.fRotation);
        expect(turns[1], turns[0]->GetPositionX() + c.far2.dx, turns[0]->GetPositionY() + c.far2.dy,
               c.far2.fRotation);
        const float qx = pQ->GetPositionX() - pQ->GetLength() / 2;
        expect(turns[2], qx + c.near1.dx, pQ->GetPositionY() + c.near1.dy, c.near1.fRotation);
        expect(turns[3], turns[2]->GetPositionX() + c.near2.dx,
               turns[2]->GetPositionY() + c.near2.dy, c.near2.fRotation);

        const float yLine = pE->GetPositionY();
        for (CGLElement* p : doc.GetElements())
        {
            if (dynamic_cast<CGLCrane*>(p) != nullptr ||
                dynamic_cast<CGLIOSection2*>(p) != nullptr ||
                dynamic_cast<CGLTurnConveyer*>(p) != nullptr)
                continue;
            SCOPED_TRACE(p->m_strName);
            const bool bReturn = p->GetPositionY() > yLine + 1.0f;
            EXPECT_NEAR(Turned(p), bReturn ? c.fReturn : c.fJunction, 1e-3);
        }
    }
}

// A crane takes at most 256 stations: a level past that gets no stations and no loop, and the
// levels before it keep theirs closed.
TEST(CCraneAisleGenerator, ALevelTheCraneHasNoRoomForBuildsNothing)
{
    CQoremuDoc doc;
    PlaceByCommand(doc, Layout(1, 129, 1), 0.0f, 0.0f);
    const auto cranes = Of<CGLCrane>(doc);
    ASSERT_EQ(cranes.size(), 1u);
    EXPECT_EQ(cranes[0]->GetIOSectionList().size(), 256u);
    // One crane, and per level two stations, the junction's three pieces, four turns and the
    // return line's two.
    EXPECT_EQ(doc.GetElements().size(), 1u + 128u * 11u);
    for (CGLElement* p : doc.GetElements())
        if (dynamic_cast<CGLCrane*>(p) == nullptr)
        {
            EXPECT_LT(p->m_fHeight, 0.5f * 129 - 0.25f) << p->m_strName;
        }
    EXPECT_EQ(Of<CGLIOSection2>(doc).size(), 256u);
}

// The layout's widths and lengths reach every piece: the piece width, the junctions' branch
// length (half the width and the in/out length), the return pieces' branch length (the width and
// the branch length), the gap between cranes, the distance between the lines and the turns'
// legs, placed through the command in both loop directions.
TEST(CCraneAisleGenerator, TheLayoutsWidthsAndLengthsReachEveryPiece)
{
    for (const int nTurn : {1, 0})
    {
        SCOPED_TRACE(nTurn);
        SCraneAisleParameters v = Layout(2, 1, nTurn);
        v.m_dIOWidth = 1.0;
        v.m_dIOLength = 0.4;
        v.m_dBranchLength = 0.7;
        v.m_dCraneSpace = 0.5;
        v.m_dConveyerDistance = 4.0;
        v.m_Heights = {0.9};
        CQoremuDoc doc;
        PlaceByCommand(doc, v, 1.0f, -3.0f);

        const auto cranes = Of<CGLCrane>(doc);
        ASSERT_EQ(cranes.size(), 2u);
        const float fPitch = 3 * cranes[0]->GetWidth() + 0.2f;
        EXPECT_NEAR(cranes[1]->GetPositionX(), 1.0f + 0.5f + fPitch, 1e-5);

        const auto stations = Of<CGLIOSection2>(doc);
        ASSERT_EQ(stations.size(), 4u);
        const float yL = -3.0f + 0.8f + stations[0]->GetLength() / 2 + 0.9f;
        const float yReturn = yL + 1.0f + 4.0f;
        for (CGLElement* p : doc.GetElements())
        {
            if (dynamic_cast<CGLCrane*>(p) != nullptr)
                continue;
            SCOPED_TRACE(p->m_strName);
            EXPECT_NEAR(p->GetWidth(), 1.0f, 1e-6);
            EXPECT_NEAR(p->m_fHeight, 0.9f, 1e-6);
        }

        // Crane line: per crane a merge and a decision point with the junction branch length,
        // a straight of 2.6 - w between them, and one connector after the first crane.
        const auto merges = Of<CGLMergeConveyer>(doc);
        ASSERT_EQ(merges.size(), 3u);
        std::vector<CGLDecisionPointConveyer*> points;
        for (CGLElement* p : doc.GetElements())
            if (auto* pPoint = dynamic_cast<CGLDecisionPointConveyer*>(p))
                points.push_back(pPoint);
        ASSERT_EQ(points.size(), 3u);
        for (CGLElement* p :
             {static_cast<CGLElement*>(merges[0]), static_cast<CGLElement*>(merges[1]),
              static_cast<CGLElement*>(points[0]), static_cast<CGLElement*>(points[1])})
        {
            SCOPED_TRACE(p->m_strName);
            EXPECT_NEAR(p->GetPositionY(), yL, 1e-5);
            EXPECT_NEAR(p->GetLength(), 1.0f, 1e-6);
        }
        EXPECT_NEAR(merges[0]->GetBranchLength(), 0.9f, 1e-6);
        EXPECT_NEAR(merges[1]->GetBranchLength(), 0.9f, 1e-6);
        EXPECT_NEAR(points[0]->GetBranchLength(), 0.9f, 1e-6);
        EXPECT_NEAR(points[1]->GetBranchLength(), 0.9f, 1e-6);
        const auto straights = Of<CGLConveyer>(doc);
        ASSERT_EQ(straights.size(), 3u); // two straights and a connector
        std::vector<float> lengths;
        for (CGLConveyer* p : straights)
            lengths.push_back(p->GetLength());
        std::sort(lengths.begin(), lengths.end());
        const float fConnector = fPitch - 2.6f - 1.0f + 0.5f;
        EXPECT_NEAR(lengths[0], std::min(fConnector, 1.6f), 1e-5);
        EXPECT_NEAR(lengths[2], std::max(fConnector, 1.6f), 1e-5);

        // Return line: one merge and one decision point of half the outgoing line, with the
        // width and the branch length as their branch length.
        const float d = (fConnector + 2 * (2.6f + 1.0f)) / 2;
        for (CGLElement* p :
             {static_cast<CGLElement*>(merges[2]), static_cast<CGLElement*>(points[2])})
        {
            SCOPED_TRACE(p->m_strName);
            EXPECT_NEAR(p->GetPositionY(), yReturn, 1e-4);
            EXPECT_NEAR(p->GetLength(), d, 1e-5);
        }
        EXPECT_NEAR(merges[2]->GetBranchLength(), 1.7f, 1e-6);
        EXPECT_NEAR(points[2]->GetBranchLength(), 1.7f, 1e-6);
        EXPECT_NEAR(points[2]->GetBranchPosition(), d / 2, 1e-5);

        // The turns' legs: w/2 + 1.5 along the lines, (distance + w)/2 across.
        std::vector<CGLTurnConveyer*> turns;
        for (CGLElement* p : doc.GetElements())
            if (auto* pTurn = dynamic_cast<CGLTurnConveyer*>(p))
                turns.push_back(pTurn);
        ASSERT_EQ(turns.size(), 4u);
        for (std::size_t i = 0; i < turns.size(); ++i)
        {
            SCOPED_TRACE(turns[i]->m_strName);
            // Forward turns take the short leg first at the first and the third turn; reverse
            // turns, which run the loop the other way, at the second and the fourth.
            const bool bShortFirst = (i % 2 == 0) == (nTurn != 0);
            EXPECT_NEAR(turns[i]->GetStartLength(), bShortFirst ? 2.0f : 2.5f, 1e-6);
            EXPECT_NEAR(turns[i]->GetEndLength(), bShortFirst ? 2.5f : 2.0f, 1e-6);
        }
    }
}
