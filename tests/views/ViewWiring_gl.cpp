#include "control/GLPowerControler.h"
#include "control/GLSensor.h"
#include "control/batch/GLBatchDevice.h"
#include "control/batch/GLBatchDeviceManager.h"
#include "control/batch/GLIntelligentDevice2.h"
#include "control/controllers/TobrelController.h"
#include "control/jobs/GLJobManager.h"
#include "control/service/GLTimerCounter.h"
#include "control/shipping/GLShippingController.h"
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/ConveyerConnector.h"
#include "devices/conveyors/GLCompactSorter.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLCrossConveyer.h"
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "devices/conveyors/GLLRMergeConveyer2.h"
#include "devices/conveyors/GLOutputSection.h"
#include "devices/conveyors/GLSectionConveyer.h"
#include "devices/conveyors/GLShootConveyer.h"
#include "devices/conveyors/GLTurnCurveConveyer.h"
#include "devices/loads/DePalletizingStation.h"
#include "devices/loads/DePalletizingStation2.h"
#include "devices/loads/PalletizingStation.h"
#include "devices/loads/PalletizingStation2.h"
#include "devices/loads/PartSource.h"
#include "devices/storage/GLDanDumi.h"
#include "devices/vehicles/GLAnchorPoint.h"
#include "devices/vehicles/GLCarTrack.h"
#include "devices/vehicles/GLCarTrackCurve.h"
#include "devices/vehicles/GLDecisionPointCarTrack.h"
#include "document/QoremuDoc.h"
#include "elements/ElementMenu.h"
#include "elements/FlowLinks.h"
#include "elements/GLElement.h"
#include "elements/NamedConnections.h"
#include "elements/PrimitiveSolids.h"
#include "platform/Messages.h"
#include "tests/devices/vehicles/CarTestKit.h"
#include "tests/support/ElementClasses.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"
#include "tests/support/QuietViewWindow.h"
#include "tests/support/TestElements.h"
#include "views/QoremuView.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
int g_nNextWiringId = 500;

// An element of a job-request group.
class CNode : public CGLElement
{
public:
    explicit CNode(std::string strGroup = {}) : m_strGroup(std::move(strGroup))
    {
        m_nId = ++g_nNextWiringId;
        m_strName = "N" + std::to_string(m_nId);
    }
    const std::string& GetJobRequestGroup() override { return m_strGroup; }
    std::string m_strGroup;
};

// A document that counts the links its views report.
class CWiringDoc : public CQoremuDoc
{
public:
    void OnConnectionAdded(CGLElement*, CGLElement*, const std::string& strName) override
    {
        m_Added.push_back(strName);
    }
    void OnConnectionRemoved(CGLElement*, CGLElement*) override { ++m_nRemoved; }
    std::vector<std::string> m_Added;
    int m_nRemoved = 0;
};

class ViewWiring : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64)); }
    void TearDown() override { m_Doc.CloseDocument(); }
    template <class T> T* Add(T* p)
    {
        m_Doc.AddElement(p, true);
        return p;
    }
    CGLConveyer* AddConveyer(float x, float y, float fTurn)
    {
        const int nNumber = ++m_nConveyers;
        auto* p = new CGLConveyer(x, 0.0f, y, "C" + std::to_string(nNumber), nNumber, &m_Doc);
        p->SetLength(2.0f);
        p->SetRotationZ(fTurn);
        return Add(p);
    }
    // Sources, then targets, then the range is run with the mode bits.
    void Range(const std::vector<CGLElement*>& sources, const std::vector<CGLElement*>& targets)
    {
        m_Doc.ClearSelection();
        for (CGLElement* p : sources)
            m_Doc.SelectElement(p);
        m_Doc.ParkSelection();
        for (CGLElement* p : targets)
            m_Doc.SelectElement(p);
        m_View.OnCommand(33715);
    }

    CWiringDoc m_Doc;
    CQoremuView m_View{&m_Doc};
    int m_nConveyers = 0;
};

bool HasMessageLink(CGLElement* p, CGLElement* q)
{
    return p->GetNeighbourMap().count(q->GetName()) != 0;
}
bool HasReferenceLink(CGLElement* p, CGLElement* q)
{
    return p->GetNeighbourMap2().count(q->GetName()) != 0;
}
bool HasListLink(CGLElement* p, CGLElement* q)
{
    return !p->GetTargetList().empty() && p->GetTargetList().front() == q &&
           !q->GetSourceList().empty() && q->GetSourceList().front() == p;
}
bool HasNamedLink(CGLElement* p, CGLElement* q)
{
    return IsConnectedAs(p, q, "TargetDeviceConnect3");
}
// A view host through which the document reaches its active view, as the frame's does.
struct CViewForwardingHost : CRecordingViewHost
{
    bool StartNamedConnection(const std::string& strName) override
    {
        return m_pView != nullptr && m_pView->StartNamedConnection(strName);
    }
    CQoremuView* m_pView = nullptr;
};
} // namespace

TEST_F(ViewWiring, TheFirstBitInTheFixedOrderDecidesTheLink)
{
    struct SCase
    {
        std::vector<unsigned> commands;
        bool (*pfnLinked)(CGLElement*, CGLElement*);
    };
    // 33193 TargetDeviceConnect3, 32861 message, 32906 reference, 32970 lists, 33227 sorters.
    const SCase aCases[] = {
        {{32906, 32861}, &HasMessageLink},
        {{32970, 32906}, &HasReferenceLink},
        {{33193, 32970}, &HasListLink},
        {{33227, 33193}, &HasNamedLink},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.commands.front());
        CNode* pS = Add(new CNode);
        CNode* pT = Add(new CNode);
        m_Doc.SetModifiedFlag(false);
        for (unsigned nId : c.commands)
            m_View.OnCommand(nId);
        Range({pS}, {pT});
        EXPECT_TRUE(c.pfnLinked(pS, pT));
        EXPECT_EQ(HasMessageLink(pS, pT) + HasReferenceLink(pS, pT) + HasListLink(pS, pT) +
                      HasNamedLink(pS, pT),
                  1);
        EXPECT_TRUE(m_Doc.IsModified());
        EXPECT_EQ(m_View.GetEditMode() & CQoremuView::EDIT_CONNECT_BITS, 0u)
            << "the range is cancelled after its run";
    }
    EXPECT_EQ(m_Doc.m_Added.size(), 4u) << "each link reaches the connection hook";
    EXPECT_EQ(m_Doc.m_Added.back(), "TargetDeviceConnect3");
}

// The flow commands: 33102 and 32948 link to the next element, 32824 from the first branch
// outlet and 32994 from the second.
TEST_F(ViewWiring, EachFlowCommandLinksFromItsOwnOutlet)
{
    struct SCase
    {
        unsigned nId;
        int nOutlet; // 0 next, 1 branch, 2 second branch
    };
    for (const SCase& c : {SCase{33102, 0}, SCase{32948, 0}, SCase{32824, 1}, SCase{32994, 2}})
    {
        SCOPED_TRACE(c.nId);
        CGLConveyer* pS = AddConveyer(0, 4.0f * static_cast<float>(m_nConveyers), 0);
        CGLConveyer* pT = AddConveyer(5, 4.0f * static_cast<float>(m_nConveyers), 0);
        m_View.OnCommand(c.nId);
        Range({pS}, {pT});
        EXPECT_EQ(pS->m_pNextDevice == pT, c.nOutlet == 0);
        EXPECT_EQ(pS->m_pBranchNextDevice == pT, c.nOutlet == 1);
        EXPECT_EQ(pS->m_pBranchNextDevice2 == pT, c.nOutlet == 2);
    }
    EXPECT_EQ(m_Doc.m_Added.size(), 4u);
}

// A car left standing with its load, the load's new station on a track it has no way to, drives
// there and delivers as soon as the user links its track to the station's: the new link is looked
// at at once, as a station joining the model is.
TEST(ViewWiringOfCars, ACarLeftWithItsLoadDrivesOffOnceALinkOpensTheWay)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64));
    CScopedMessageRecorder messages;
    CCarModel model(0.25);
    CQoremuView view{&model.m_doc};
    CGLCarTrackBase* pNear = model.AddTrack("NEAR", 4.0f);
    CGLCarTrackBase* pFar = model.AddTrack("FAR", 4.0f);
    pFar->SetLocalX(4.0f);
    CGLCar* pCar = model.AddCar("C", pNear, 1.0f);
    auto* pOut = model.Add(new CGLOutputSection(3.0f, 0.0f, 0.0f, "OUT", 0, &model.m_doc, pNear));
    ASSERT_EQ(pNear->AttachOutStation(pOut), 1);
    CTestLoad* pLoad = model.AddLoad("BOX");
    pLoad->m_strDestination = "OUT";
    model.Start();
    pCar->FireJob(0);
    pCar->FireJob(4);
    ASSERT_EQ(pCar->TakeLoad(pLoad), 1);
    model.Step(2);
    model.m_doc.RemoveElement(pOut, 1);
    auto* pNew = model.Add(new CGLOutputSection(3.0f, 0.0f, 0.0f, "OUT", 0, &model.m_doc, pFar));
    ASSERT_EQ(pFar->AttachOutStation(pNew), 1);
    if (!model.m_doc.IsRunning()) // the message of the lost station stopped the run
        model.m_doc.StartSimulation();
    model.Step(8);
    ASSERT_EQ(pCar->GetJobState(), CGLCar::JOB_IDLE) << "no way to the new station yet";
    ASSERT_EQ(pCar->GetHeldObject1(), pLoad);

    view.OnCommand(33102);
    model.m_doc.ClearSelection();
    model.m_doc.SelectElement(pNear);
    model.m_doc.ParkSelection();
    model.m_doc.SelectElement(pFar);
    view.OnCommand(33715);
    ASSERT_EQ(pNear->GetNextDevice(), pFar);
    if (!model.m_doc.IsRunning())
        model.m_doc.StartSimulation();
    for (int i = 0; i < 80 && pNew->GetHeldObject1() == nullptr; ++i)
        model.Step();
    EXPECT_EQ(pNew->GetHeldObject1(), pLoad);
    EXPECT_EQ(pCar->GetHeldObject1(), nullptr);
}

// A link made from an outlet that already fed another element takes that element's previous link
// with it; the undo gives both back, so the element fed before is fed again from the same source
// and the model is as it was before the link.
TEST_F(ViewWiring, AnUndoneLinkGivesTheReplacedTargetItsFeederBack)
{
    struct SCase
    {
        unsigned nId;
        int nKind; // 0 next, 1 branch, 2 second branch
    };
    for (const SCase& c : {SCase{33102, 0}, SCase{32824, 1}, SCase{32994, 2}})
    {
        SCOPED_TRACE(c.nId);
        const float y = 4.0f * static_cast<float>(m_nConveyers);
        CGLConveyer* pS = AddConveyer(0, y, 0);
        CGLConveyer* pFed = AddConveyer(5, y, 0);
        CGLConveyer* pT = AddConveyer(5, y + 2.0f, 0);
        ASSERT_TRUE(ConnectElementsSimple(pS, pFed, c.nKind, 0));
        m_Doc.ClearSelection();
        const ElementRecords before = RecordsOfElements(m_Doc);
        m_View.OnCommand(c.nId);
        Range({pS}, {pT});
        ASSERT_EQ(pT->GetPreviousDevice(), pS);
        ASSERT_EQ(pFed->GetPreviousDevice(), nullptr) << "the replaced target lost its feeder";
        ASSERT_TRUE(m_Doc.Undo());
        EXPECT_EQ(pFed->GetPreviousDevice(), pS);
        EXPECT_EQ(pT->GetPreviousDevice(), nullptr);
        m_Doc.ClearSelection();
        EXPECT_TRUE(RecordsOfElements(m_Doc) == before) << "the undo gives back another model";
        ASSERT_TRUE(m_Doc.Redo());
        EXPECT_EQ(pFed->GetPreviousDevice(), nullptr);
        EXPECT_EQ(pT->GetPreviousDevice(), pS);
    }
}

TEST_F(ViewWiring, ARefusedPairLinksRecordsAndModifiesNothing)
{
    // A compact-sorter link between plain elements and a pair of one element are refused.
    CNode* pA = Add(new CNode);
    m_Doc.SetModifiedFlag(false);
    m_View.OnCommand(33227);
    Range({pA}, {Add(new CNode)});
    m_View.OnCommand(32861);
    Range({pA}, {pA});
    EXPECT_TRUE(pA->GetNeighbourMap().empty());
    EXPECT_FALSE(m_Doc.IsModified());
    EXPECT_FALSE(m_Doc.CanUndo());
    EXPECT_TRUE(m_Doc.m_Added.empty());
}

// A plain link to or from an intelligent device asks both ends first: an ordinary element links
// only with a flow device, and a switch or divider has several intelligent inputs or several
// outputs, never both. A refused pair shows why and leaves both elements as they were.
TEST_F(ViewWiring, IntelligentDevicesRefuseTheLinksTheirKindForbids)
{
    CScopedMessageRecorder messages;
    const auto device = [this](int nType)
    {
        auto* p = new CGLIntelligentDevice2;
        p->m_nId = ++g_nNextWiringId;
        p->m_strName = "D" + std::to_string(p->m_nId);
        p->SetDeviceType(nType);
        return Add(p);
    };
    const auto link = [&](CGLElement* pFrom, CGLElement* pTo)
    {
        messages.Clear();
        m_Doc.SetModifiedFlag(false);
        Range({pFrom}, {pTo});
        return messages.GetCount() > 0 ? messages.GetMessages().back().m_strText
                                       : std::string("linked");
    };
    const auto linkedCount = [](CGLIntelligentDevice2* p)
    { return p->GetPreviousDeviceMap().GetCount() + p->GetNextDeviceMap().GetCount(); };

    // An ordinary conveyor with a flow device, a switch and a divider.
    const struct
    {
        int nType;
        const char* pszShown; // start of the message for each direction, or "linked"
    } kinds[] = {
        {CGLIntelligentDevice2::TYPE_FLOW, "linked"},
        {CGLIntelligentDevice2::TYPE_SWITCH,
         "分割/切换智能导向物2不能与智能导向物2以外的设备相连。"},
        {CGLIntelligentDevice2::TYPE_DIVIDER,
         "分割/切换智能导向物2不能与智能导向物2以外的设备相连。"},
    };
    for (const auto& k : kinds)
    {
        SCOPED_TRACE(k.nType);
        CGLIntelligentDevice2* pDevice = device(k.nType);
        CGLConveyer* pIn = AddConveyer(0.0f, 0.0f, 0.0f);
        CGLConveyer* pOut = AddConveyer(4.0f, 0.0f, 0.0f);
        const bool bLinks = std::string(k.pszShown) == "linked";
        EXPECT_EQ(link(pIn, pDevice), k.pszShown);
        EXPECT_EQ(m_Doc.IsModified(), bLinks);
        EXPECT_EQ(link(pDevice, pOut), k.pszShown);
        EXPECT_EQ(m_Doc.IsModified(), bLinks);
        EXPECT_EQ(linkedCount(pDevice), bLinks ? 2u : 0u);
        EXPECT_EQ(pIn->GetNextDevice() == pDevice, bLinks);
    }

    // Two intelligent inputs and one output: a switch or divider takes no further output, nor
    // may a device with one input and two outputs take a further input; a flow device may.
    const std::string strSwitch = "切换型智能导向物2不能同时建立多个输入连接和输出连接。\n "
                                  "。但可以单独建立多个输入连接或多个输出连接。";
    const std::string strDivider = "分割型智能导向物2不能同时建立多个输入连接和输出连接。\n "
                                   "。但可以建立多个输入连接或多个输出连接。";
    const struct
    {
        int nType;
        int nInputs, nOutputs; // linked first
        bool bFurtherOutput;   // the link tried: a further output (else a further input)
        std::string strShown;
    } cases[] = {
        {CGLIntelligentDevice2::TYPE_DIVIDER, 2, 1, true, strDivider},
        {CGLIntelligentDevice2::TYPE_SWITCH, 2, 1, true, strSwitch},
        {CGLIntelligentDevice2::TYPE_FLOW, 2, 1, true, "linked"},
        {CGLIntelligentDevice2::TYPE_DIVIDER, 2, 0, true, "linked"},
        {CGLIntelligentDevice2::TYPE_DIVIDER, 1, 2, false, strDivider},
        {CGLIntelligentDevice2::TYPE_SWITCH, 1, 2, false, strSwitch},
        {CGLIntelligentDevice2::TYPE_SWITCH, 1, 2, true, "linked"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.nType) + " " + std::to_string(c.nInputs) + " " +
                     std::to_string(c.nOutputs));
        CGLIntelligentDevice2* pHub = device(c.nType);
        for (int i = 0; i < c.nInputs; ++i)
            ASSERT_EQ(link(device(CGLIntelligentDevice2::TYPE_FLOW), pHub), "linked");
        for (int i = 0; i < c.nOutputs; ++i)
            ASSERT_EQ(link(pHub, device(CGLIntelligentDevice2::TYPE_FLOW)), "linked");
        CGLIntelligentDevice2* pOther = device(CGLIntelligentDevice2::TYPE_FLOW);
        EXPECT_EQ(c.bFurtherOutput ? link(pHub, pOther) : link(pOther, pHub), c.strShown);
        EXPECT_EQ(messages.GetCount(), c.strShown == "linked" ? 0u : 1u);
        EXPECT_EQ(linkedCount(pOther), c.strShown == "linked" ? 1u : 0u);
    }
}

// The range workflow by the mouse: after 33716 the next left press turns the selection into
// the range sources, the selection made after it gives the targets, and 33715 links them. In the
// adding state (33717) and the turning state (33719) a press keeps the selection; otherwise a
// press without Shift clears it.
TEST_F(ViewWiring, ThePressAfterTheRangeCommandGathersTheSourcesForTheNextSelection)
{
    CNode* pS1 = Add(new CNode);
    CNode* pS2 = Add(new CNode);
    CNode* pT = Add(new CNode);
    m_View.OnCommand(32861);
    m_View.OnCommand(33716);
    EXPECT_EQ(m_View.GetRangeState(), 1);
    m_Doc.SelectElement(pS1); // what the rectangle takes in
    m_Doc.SelectElement(pS2);
    m_View.OnLButtonDown(2, 2, 0);
    m_View.OnLButtonUp(2, 2, 0);
    EXPECT_EQ(m_Doc.GetParkedSelection(), (CElementList{pS1, pS2}));
    EXPECT_EQ(m_Doc.GetSelectionCount(), 0);
    m_Doc.SelectElement(pT);
    m_View.OnCommand(33715);
    EXPECT_TRUE(HasMessageLink(pS1, pT));
    EXPECT_TRUE(HasMessageLink(pS2, pT));
    EXPECT_TRUE(HasMessageLink(pT, pS2));
    EXPECT_EQ(m_View.GetRangeState(), 0);
    EXPECT_TRUE(m_Doc.GetParkedSelection().empty());

    struct SCase
    {
        unsigned nCommand; // 0: none
        unsigned nFlags;
        bool bKept;
    } const aCases[] = {
        {33717, 0, true},
        {33719, 0, true},
        {0, VIEW_SHIFT, true},
        {0, 0, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.nCommand + c.nFlags);
        m_View.OnKeyDown(VIEW_KEY_ESCAPE);
        if (c.nCommand != 0)
            m_View.OnCommand(c.nCommand);
        m_Doc.SelectElement(pS1);
        m_View.OnLButtonDown(2, 2, c.nFlags);
        m_View.OnLButtonUp(2, 2, c.nFlags);
        EXPECT_EQ(m_Doc.GetSelectionCount(), c.bKept ? 1 : 0);
        EXPECT_TRUE(m_Doc.GetParkedSelection().empty());
    }
}

// A source that was selected alone keeps its links lit while it waits as a range source; the
// parked look and the lit links go together when the range is cancelled (Esc or 33718).
TEST_F(ViewWiring, AParkedSourceKeepsItsLinksLitUntilTheRangeIsCancelled)
{
    for (const bool bEscape : {true, false})
    {
        SCOPED_TRACE(bEscape);
        CNode* pSource = Add(new CNode);
        CNode* pNext = Add(new CNode);
        ConnectElementsSimple(pSource, pNext, 0, 0);
        m_View.OnCommand(33716);
        m_Doc.SelectElement(pSource);
        EXPECT_EQ(pNext->GetHighlight(), 2);
        m_View.OnLButtonDown(2, 2, 0);
        m_View.OnLButtonUp(2, 2, 0);
        EXPECT_EQ(m_Doc.GetParkedSelection(), (CElementList{pSource}));
        EXPECT_EQ(pSource->GetHighlight(), 5);
        EXPECT_EQ(pNext->GetHighlight(), 2);
        if (bEscape)
            m_View.OnKeyDown(VIEW_KEY_ESCAPE);
        else
            m_View.OnCommand(33718);
        EXPECT_TRUE(m_Doc.GetParkedSelection().empty());
        EXPECT_EQ(pSource->GetHighlight(), 0);
        EXPECT_EQ(pNext->GetHighlight(), 0);
    }
}

TEST_F(ViewWiring, TheCompactSorterModeJoinsTwoSortersWithANewSection)
{
    // A ends at x = 2, B starts at x = 5: the new section spans the 3 between them.
    auto* pA = Add(new CGLCompactSorter);
    auto* pB = Add(new CGLCompactSorter);
    pA->SetLength(2.0f);
    pB->SetLength(2.0f);
    pB->SetPosition(5.0f, 0.0f, 0.0f);
    m_Doc.SetModifiedFlag(false);
    m_View.OnCommand(33227);
    Range({pA}, {pB});
    auto* pNew = dynamic_cast<CGLCompactSorter*>(pA->m_pNextDevice);
    ASSERT_NE(pNew, nullptr);
    EXPECT_NE(pNew, pB);
    EXPECT_EQ(pNew->m_pNextDevice, pB);
    EXPECT_NEAR(pNew->m_fLength, 3.0f, 1e-4);
    EXPECT_EQ(m_Doc.FindElementByName(pNew->GetName()), pNew);
    EXPECT_TRUE(m_Doc.IsModified());
    EXPECT_EQ(m_Doc.m_Added.size(), 1u) << "the link reaches the connection hook";
}

TEST_F(ViewWiring, TheGroupCheckRunsOnlyWithTwoSourcesAndTwoTargets)
{
    CNode* pS1 = Add(new CNode("north"));
    CNode* pT1 = Add(new CNode("south"));
    m_View.OnCommand(32861);
    Range({pS1}, {pT1});
    EXPECT_TRUE(HasMessageLink(pS1, pT1)) << "one source and one target: no group check";

    CNode* pS2 = Add(new CNode("north"));
    CNode* pS3 = Add(new CNode("sou.*"));
    CNode* pT2 = Add(new CNode("south"));
    CNode* pT3 = Add(new CNode(""));
    m_View.OnCommand(32861);
    Range({pS2, pS3}, {pT2, pT3});
    EXPECT_FALSE(HasMessageLink(pS2, pT2)) << "different groups that no pattern joins";
    EXPECT_TRUE(HasMessageLink(pS3, pT2)) << "the source's group as pattern";
    EXPECT_TRUE(HasMessageLink(pS2, pT3)) << "an empty group passes";
}

TEST_F(ViewWiring, DimensionConnectReplacesOnlyForTheFirstPairAfterItsCommand)
{
    CNode* pS = Add(new CNode);
    CNode* pOld = Add(new CNode);
    CNode* pA = Add(new CNode);
    CNode* pB = Add(new CNode);
    AddNamedConnectionPair("DimensionConnect", pS, pOld);
    m_View.OnCommand(33845);
    m_View.ConnectPair(pS, pA, 0, false);
    m_View.ConnectPair(pS, pB, 0, false);
    EXPECT_FALSE(IsConnectedAs(pS, pOld, "DimensionConnect"));
    EXPECT_TRUE(IsConnectedAs(pS, pA, "DimensionConnect"));
    EXPECT_TRUE(IsConnectedAs(pS, pB, "DimensionConnect"));
    EXPECT_EQ(m_View.GetConnectionName(), "DimensionConnect");
}

// The replace belongs to DimensionConnect: another named connection chosen after a
// DimensionConnect that made no link (cancelled, or followed by the other command at once) adds
// its link beside the source's earlier ones of that name.
TEST_F(ViewWiring, ALeftOverDimensionConnectRemovesNoLinksOfAnotherName)
{
    struct SCase
    {
        const char* pszWay;
        std::vector<unsigned> commands; // the last one chooses ControlConnect1
        unsigned nKey;                  // 0: no key between
    } const aCases[] = {
        {"cancelled by Esc", {33845, 33136}, 1},
        {"cancelled by 33718", {33845, 33718, 33136}, 0},
        {"other command at once", {33845, 33136}, 0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszWay);
        CNode* pS = Add(new CNode);
        CNode* pOld = Add(new CNode);
        CNode* pNew = Add(new CNode);
        AddNamedConnectionPair("ControlConnect1", pS, pOld);
        for (std::size_t i = 0; i < c.commands.size(); ++i)
        {
            if (i == 1 && c.nKey != 0)
                m_View.OnKeyDown(VIEW_KEY_ESCAPE);
            m_View.OnCommand(c.commands[i]);
        }
        Range({pS}, {pNew});
        EXPECT_TRUE(IsConnectedAs(pS, pNew, "ControlConnect1"));
        EXPECT_TRUE(IsConnectedAs(pS, pOld, "ControlConnect1")) << "the earlier link stays";
    }
    // DimensionConnect itself still replaces after a cancel and a new choice of it.
    CNode* pS = Add(new CNode);
    CNode* pOld = Add(new CNode);
    CNode* pNew = Add(new CNode);
    AddNamedConnectionPair("DimensionConnect", pS, pOld);
    m_View.OnCommand(33845);
    m_View.OnKeyDown(VIEW_KEY_ESCAPE);
    m_View.OnCommand(33845);
    Range({pS}, {pNew});
    EXPECT_TRUE(IsConnectedAs(pS, pNew, "DimensionConnect"));
    EXPECT_FALSE(IsConnectedAs(pS, pOld, "DimensionConnect"));
}

TEST_F(ViewWiring, ADisconnectionBreaksBothSidesAndOneWithoutALinkKeepsNoRecord)
{
    CGLConveyer* pS = AddConveyer(0, 0, 0);
    CGLConveyer* pT = AddConveyer(5, 0, 0);
    m_View.OnCommand(33000);
    Range({pS}, {pT});
    EXPECT_FALSE(m_Doc.CanUndo()) << "nothing to break, nothing recorded";
    EXPECT_EQ(m_Doc.m_nRemoved, 0);

    ConnectElementsSimple(pS, pT, 0, 0);
    m_View.OnCommand(33000);
    Range({pS}, {pT});
    EXPECT_EQ(pS->GetNextDevice(), nullptr);
    EXPECT_EQ(pT->GetPreviousDevice(), nullptr);
    EXPECT_EQ(m_Doc.m_nRemoved, 1);
    EXPECT_TRUE(m_Doc.m_Added.empty());
    ASSERT_TRUE(m_Doc.CanUndo());
    m_Doc.Undo();
    EXPECT_EQ(pS->GetNextDevice(), pT);
}

// A feeder disconnected from a left/right merge's branch inlet feeds it no more, whichever of its
// outlets was linked: selecting the merge leaves it unmarked, linked again to the main inlet its
// loads ride the main inlet; undone, the disconnection gives the merge its feeder back.
TEST_F(ViewWiring, AFeederDisconnectedFromALeftRightMergeFeedsItsBranchInletNoMore)
{
    RegisterAllClasses();
    const auto listed = [](CGLLRMergeConveyer* pMerge, const CGLElement* pFeeder)
    {
        int n = 0;
        for (const CElementList& list : pMerge->m_BranchFeeders)
            n += static_cast<int>(std::count(list.begin(), list.end(), pFeeder));
        return n;
    };
    for (const bool bY : {false, true})
        for (const int nOutlet : {0, 1, 2})
        {
            SCOPED_TRACE(testing::Message() << (bY ? "Y" : "LR") << " outlet " << nOutlet);
            CGLLRMergeConveyer* pMerge =
                bY ? Add(new CGLLRMergeConveyer2) : Add(new CGLLRMergeConveyer);
            pMerge->m_strName = std::string(bY ? "Y" : "LR") + std::to_string(nOutlet);
            CGLConveyer* pFeeder = AddConveyer(5, 0, 180);
            ASSERT_TRUE(ConnectElementsSimple(pFeeder, pMerge, nOutlet, 1));
            ASSERT_EQ(listed(pMerge, pFeeder), 1);

            m_View.OnCommand(33000);
            Range({pFeeder}, {pMerge});
            EXPECT_EQ(listed(pMerge, pFeeder), 0);
            EXPECT_EQ(pMerge->IsInputOf(pFeeder), 0);
            ASSERT_TRUE(m_Doc.Undo());
            EXPECT_EQ(listed(pMerge, pFeeder), 1) << "undone, it feeds the branch inlet again";
            ASSERT_TRUE(m_Doc.Redo());
            EXPECT_EQ(listed(pMerge, pFeeder), 0);
            m_Doc.ClearSelection();
            m_Doc.SelectElement(pMerge);
            EXPECT_EQ(pFeeder->GetHighlight(), 0);
            m_Doc.ClearSelection();

            ASSERT_TRUE(ConnectElementsSimple(pFeeder, pMerge, 0, 0));
            CGLElement* pLoad = m_Doc.CreateBox();
            ASSERT_NE(pLoad, nullptr);
            pLoad->SetSize(0.3f, 0.3f, 0.3f);
            pLoad->SetParentDevice(pFeeder);
            ASSERT_EQ(pMerge->AddBox(pLoad), 1);
            EXPECT_EQ(pMerge->InletList(0), CElementList{pLoad});
            EXPECT_TRUE(pMerge->InletList(1).empty());
        }
}

// Every pair of a range disconnection records into the range's one undo step: one undo brings
// back each link that any pair broke, whichever pairs found nothing to break.
TEST_F(ViewWiring, ARangeDisconnectionIsUndoneAsOneStepWithEveryBrokenLink)
{
    struct SCase
    {
        const char* pszCase;
        bool bFirstLinked, bSecondLinked;
    } const aCases[] = {
        {"both linked", true, true},
        {"only the first", true, false},
        {"only the second", false, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CGLConveyer* pS1 = AddConveyer(0, 0, 0);
        CGLConveyer* pS2 = AddConveyer(0, 4, 0);
        CGLCrossConveyer* pT = Add(new CGLCrossConveyer);
        if (c.bFirstLinked)
            ConnectElementsSimple(pS1, pT, 0, 0);
        if (c.bSecondLinked)
            ConnectElementsSimple(pS2, pT, 0, 0);
        m_View.OnCommand(33000);
        Range({pS1, pS2}, {pT});
        EXPECT_EQ(pS1->GetNextDevice(), nullptr);
        EXPECT_EQ(pS2->GetNextDevice(), nullptr);
        ASSERT_TRUE(m_Doc.CanUndo());
        m_Doc.Undo();
        EXPECT_EQ(pS1->GetNextDevice(), c.bFirstLinked ? pT : nullptr);
        EXPECT_EQ(pS2->GetNextDevice(), c.bSecondLinked ? pT : nullptr);
        EXPECT_FALSE(m_Doc.CanUndo()) << "one step for the whole range";
    }
}

// A batch device keeps its next and previous devices in lists of its own. Selecting it highlights
// them (its next devices 2, its previous ones 3) and deselecting clears that; the disconnect
// command takes a device out of its list, unhighlighted, so that no load is routed to it, and
// undo puts it back in its place.
TEST_F(ViewWiring, ABatchDeviceShowsAndDropsTheDevicesOfItsLists)
{
    CGLConveyer* pIn = AddConveyer(-4, 0, 0);
    auto* pDevice = new CGLBatchDevice;
    pDevice->m_strName = "IP2_1";
    pDevice->m_nId = ++g_nNextWiringId;
    Add(pDevice);
    CGLConveyer* pA = AddConveyer(3, 2, 0);
    CGLConveyer* pB = AddConveyer(3, -2, 0);
    const std::pair<CGLElement*, CGLElement*> aLinks[] = {
        {pIn, pDevice}, {pDevice, pA}, {pDevice, pB}};
    for (const auto& [pS, pT] : aLinks)
    {
        m_View.OnCommand(33102);
        Range({pS}, {pT});
    }
    const auto names = [](const COrderedStringMap& map)
    {
        std::string s;
        for (CGLElement* p : map)
            s += p->GetName() + " ";
        return s;
    };
    ASSERT_EQ(names(pDevice->GetNextDeviceMap()), "C2 C3 ");
    ASSERT_EQ(names(pDevice->GetPreviousDeviceMap()), "C1 ");

    m_Doc.ClearSelection();
    m_Doc.SelectElement(pDevice);
    EXPECT_EQ(pA->GetHighlight(), 2);
    EXPECT_EQ(pB->GetHighlight(), 2);
    EXPECT_EQ(pIn->GetHighlight(), 3);
    m_Doc.ClearSelection();
    for (CGLConveyer* p : {pIn, pA, pB})
        EXPECT_EQ(p->GetHighlight(), 0) << p->GetName();

    m_View.OnCommand(33000);
    Range({pDevice}, {pA});
    EXPECT_EQ(names(pDevice->GetNextDeviceMap()), "C3 ");
    EXPECT_EQ(pA->GetPreviousDevice(), nullptr);
    EXPECT_EQ(pA->GetHighlight(), 0);
    m_View.OnCommand(33000);
    Range({pIn}, {pDevice});
    EXPECT_EQ(names(pDevice->GetPreviousDeviceMap()), "");
    EXPECT_EQ(pIn->GetNextDevice(), nullptr);
    m_Doc.Undo();
    m_Doc.Undo();
    EXPECT_EQ(names(pDevice->GetNextDeviceMap()), "C2 C3 ");
    EXPECT_EQ(names(pDevice->GetPreviousDeviceMap()), "C1 ");
}

// A conveyor keeps the stoppers and sensors placed on it in the list that a list link fills: a
// conveyor it is list-linked to is neither drawn with it nor deleted with it, while its stopper
// is both.
TEST_F(ViewWiring, AListLinkedConveyorIsNotTakenForAPartPlacedOnTheSource)
{
    CGLConveyer* pS = AddConveyer(0, 0, 0);
    CGLConveyer* pT = AddConveyer(4, 0, 0);
    m_Doc.ClearSelection();
    m_Doc.SelectElement(pS);
    m_Doc.OnAddStopper();
    m_Doc.ClearSelection();
    std::string strStopper;
    for (CGLElement* p : m_Doc.GetElements())
        if (p->GetParentDevice() == pS)
            strStopper = p->GetName();
    ASSERT_FALSE(strStopper.empty());
    const std::size_t nDrawn = CGlFeedback::Capture([pS] { pS->Draw(nullptr); }).size();
    m_View.OnCommand(32970);
    Range({pS}, {pT});
    const CElementList& targets = pS->GetTargetList();
    ASSERT_NE(std::find(targets.begin(), targets.end(), pT), targets.end());
    m_Doc.ClearSelection();
    EXPECT_EQ(CGlFeedback::Capture([pS] { pS->Draw(nullptr); }).size(), nDrawn);
    m_Doc.SelectElement(pS);
    m_Doc.OnDelete();
    EXPECT_EQ(m_Doc.FindElementByName("C1"), nullptr);
    EXPECT_EQ(m_Doc.FindElementByName(strStopper), nullptr);
    EXPECT_EQ(m_Doc.FindElementByName("C2"), pT);
}

TEST_F(ViewWiring, CubesAndSpheresStayOutOfThePlainAndNamedRange)
{
    CNode* pS = Add(new CNode);
    CGLElement* pCube = Add(new CGLCube);
    CGLElement* pSphere = Add(new CGLSphere);
    for (unsigned nId : {33102u, 33264u, 32861u})
    {
        SCOPED_TRACE(nId);
        m_View.OnCommand(nId);
        EXPECT_FALSE(m_View.AcceptsAsTarget(pCube));
        EXPECT_FALSE(m_View.AcceptsAsTarget(pSphere));
        EXPECT_TRUE(m_View.AcceptsAsTarget(pS));
        m_View.OnCommand(33718);
    }
    m_View.OnCommand(32906);
    EXPECT_TRUE(m_View.AcceptsAsTarget(pCube)) << "the reference mode takes every element";
}

// A plain range link passes a part source among its targets by; a message link reaches it.
TEST_F(ViewWiring, APartSourceStaysOutOfThePlainRangeOnly)
{
    CGLConveyer* pS = AddConveyer(0, 0, 0);
    auto* pSource = Add(new CGLPartSource);
    CGLConveyer* pT = AddConveyer(5, 0, 0);
    m_View.OnCommand(33102);
    Range({pS}, {pSource, pT});
    EXPECT_EQ(m_Doc.m_Added.size(), 1u);
    EXPECT_EQ(pS->m_pNextDevice, pT);
    EXPECT_EQ(pSource->m_pPreviousDevice, nullptr);
    m_View.OnCommand(32861);
    Range({pS}, {pSource});
    EXPECT_TRUE(HasMessageLink(pS, pSource));
}

// A job manager is never the target of a plain link, only of named connections, and its
// connection menu is that of the control connections, where its batch operator is wired.
TEST_F(ViewWiring, AJobManagerTakesOnlyNamedConnectionsAndOffersTheControlMenu)
{
    CNode* pS = Add(new CNode);
    auto* pManager = Add(new CGLJobManager);
    pManager->m_strName = "JM";
    const struct
    {
        unsigned nId;
        bool bAccepted;
    } aCases[] = {{33102u, false}, {33648u, true}, {33136u, true}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nId);
        m_View.OnCommand(c.nId);
        EXPECT_EQ(m_View.AcceptsAsTarget(pManager), c.bAccepted);
        EXPECT_TRUE(m_View.AcceptsAsTarget(pS));
        m_View.OnCommand(33718);
    }
    m_View.OnCommand(33102);
    Range({pS}, {pManager});
    EXPECT_EQ(pS->GetNextDevice(), nullptr);

    m_Doc.SelectElement(pManager);
    CScopedMenuRecorder menus;
    m_View.OnCommand(33709);
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    EXPECT_EQ(menus.GetTracked()[0].m_pMenu->GetItemId(0), 33136u) << "ControlConnect1";
}

// The job manager's connection menu offers its eight target devices too; one it has given a
// caption shows as "<caption>に接続", the others keep their names.
TEST_F(ViewWiring, AJobManagersConnectionMenuNamesItsTargetDevicesByItsCaptions)
{
    auto* pManager = Add(new CGLJobManager);
    pManager->m_strName = "JM";
    pManager->SetAttribute("TargetDeviceConnect3", "包装台");
    m_Doc.SelectElement(pManager);
    CScopedMenuRecorder menus;
    m_View.OnCommand(33709);
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    const CMemoryMenu& menu = *menus.GetTracked()[0].m_pMenu;
    const struct
    {
        unsigned nId;
        const char* pszText;
    } aCases[] = {{33143u, "TargetDeviceConnect1"},
                  {33193u, "包装台に接続"},
                  {33194u, "TargetDeviceConnect4"},
                  {33600u, "TargetDeviceConnect8"}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nId);
        int nAt = -1;
        for (int i = 0; i < menu.GetItemCount(); ++i)
            if (menu.GetItemId(i) == c.nId)
                nAt = i;
        ASSERT_GE(nAt, 0) << "offered";
        EXPECT_EQ(menu.GetItemText(nAt), c.pszText);
    }
}

TEST_F(ViewWiring, PowerControllersAndSensorsStayOutOfThePlainRangeOnly)
{
    CNode* pNode = Add(new CNode);
    CGLElement* pPower = Add(new CGLPowerControler);
    CGLElement* pSensor = Add(new CGLSensor);
    struct SCase
    {
        unsigned nId;  // the link command
        bool bOffered; // whether the controller and the sensor are taken as targets
    };
    // The plain link passes them by; a device's control link still reaches them.
    const SCase aCases[] = {{33102u, false}, {33136u, true}, {33601u, true}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.nId);
        m_View.OnCommand(c.nId);
        EXPECT_EQ(m_View.AcceptsAsTarget(pPower), c.bOffered);
        EXPECT_EQ(m_View.AcceptsAsTarget(pSensor), c.bOffered);
        EXPECT_TRUE(m_View.AcceptsAsTarget(pNode));
        m_View.OnCommand(33718);
    }
}

TEST_F(ViewWiring, ASensorOnItsConveyorTurnsWithTheSubElementEditingOnly)
{
    CGLConveyer* pConveyer = AddConveyer(0, 0, 0);
    auto* pSensor = Add(new CGLSensor);
    pSensor->SetParentDevice(pConveyer);
    CNode* pPart = Add(new CNode); // a child that is no movable sub-element
    pPart->SetParentDevice(pConveyer);
    for (bool bSubElements : {false, true})
    {
        SCOPED_TRACE(bSubElements);
        if (bSubElements)
            m_View.OnCommand(32843);
        const float fSensor = pSensor->GetRotationZ();
        const float fPart = pPart->GetRotationZ();
        m_Doc.ClearSelection();
        m_Doc.SelectElement(pSensor);
        m_Doc.SelectElement(pPart);
        m_View.OnCommand(32830); // turn by 180 degrees
        EXPECT_FLOAT_EQ(std::fabs(pSensor->GetRotationZ() - fSensor), bSubElements ? 180.0f : 0.0f);
        EXPECT_FLOAT_EQ(pPart->GetRotationZ(), fPart);
    }
}

TEST_F(ViewWiring, AutoTouchPutsTheTargetsEntryOnTheSourcesExit)
{
    struct SCase
    {
        float fTurn;  // of the source, degrees about the height axis
        float fX, fY; // the target's position after the touch
    };
    // A straight conveyor of length 2 at the origin: its exit end is 1 m ahead.
    const SCase aCases[] = {{0.0f, 2.0f, 0.0f}, {90.0f, 0.0f, -2.0f}, {180.0f, -2.0f, 0.0f}};
    m_Doc.SetDisplayOptions(m_Doc.GetDisplayOptions() | 0x8);
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.fTurn);
        CGLConveyer* pS = AddConveyer(0, 0, c.fTurn);
        CGLConveyer* pT = AddConveyer(7, 3, 45);
        m_View.OnCommand(33102);
        Range({pS}, {pT});
        EXPECT_EQ(pS->GetNextDevice(), pT);
        EXPECT_NEAR(pT->GetPositionX(), c.fX, 1e-5);
        EXPECT_NEAR(pT->GetPositionY(), c.fY, 1e-5);
        EXPECT_NEAR(pT->GetPositionZ(), 0.0, 1e-5);
        // Two level straight conveyors: the target takes on the source's own turn.
        EXPECT_NEAR(std::remainder(pT->GetRotationZ() - c.fTurn, 360.0), 0.0, 1e-4);
        EXPECT_NEAR(std::remainder(pT->GetRotationX(), 360.0), 0.0, 1e-4);
        EXPECT_NEAR(std::remainder(pT->GetRotationY(), 360.0), 0.0, 1e-4);
        float sx, sz, sy, tx, tz, ty;
        pS->GetPosition(0, &sx, &sz, &sy);
        pT->GetEndPosition(0, &tx, &tz, &ty);
        EXPECT_NEAR(sx, tx, 1e-5);
        EXPECT_NEAR(sy, ty, 1e-5);
        // One undo takes back the link and the move.
        m_Doc.Undo();
        EXPECT_EQ(pS->GetNextDevice(), nullptr);
        EXPECT_NEAR(pT->GetPositionX(), 7.0, 1e-5);
        EXPECT_NEAR(pT->GetRotationZ(), 45.0, 1e-5);
    }
}

// A conveyor on a turned holder: the two turns add up to a right angle, which rounding carries a
// hair past one in the composed rotation. The target still takes on the whole turn.
TEST_F(ViewWiring, AutoTouchTakesOnTwoTurnsThatAddUpToARightAngle)
{
    m_Doc.SetDisplayOptions(m_Doc.GetDisplayOptions() | 0x8);
    for (const auto& [fHolder, fOwn] : {std::pair(-98.0f, 8.0f), std::pair(-82.0f, -8.0f)})
    {
        SCOPED_TRACE(fHolder);
        CGLConveyer* pHolder = AddConveyer(0, 0, fHolder);
        CGLConveyer* pS = AddConveyer(0, 0, fOwn);
        pS->SetParentDevice(pHolder);
        CGLConveyer* pT = AddConveyer(7, 3, 45);
        m_View.OnCommand(33102);
        Range({pS}, {pT});
        ASSERT_EQ(pS->GetNextDevice(), pT);
        EXPECT_NEAR(std::remainder(pT->GetRotationZ() + 90.0, 360.0), 0.0, 1e-4);
        EXPECT_NEAR(std::remainder(pT->GetRotationX(), 360.0), 0.0, 1e-4);
        EXPECT_NEAR(std::remainder(pT->GetRotationY(), 360.0), 0.0, 1e-4);
    }
}

TEST_F(ViewWiring, AutoTouchLinesUpASectionByItsEndsHeading)
{
    // A section of form 1 leaves over its +Z side: the conveyor it feeds is turned to run on
    // from there. A section fed from a conveyor takes the load at its back end and keeps its turn.
    m_Doc.SetDisplayOptions(m_Doc.GetDisplayOptions() | 0x8);
    for (const bool bSectionFeeds : {true, false})
    {
        SCOPED_TRACE(bSectionFeeds);
        auto* pSection = Add(new CGLSectionConveyer);
        pSection->m_strName = bSectionFeeds ? "S1" : "S2";
        pSection->SetForm(bSectionFeeds ? 1 : 0);
        pSection->ApplyForm(); // Length 1.0
        CGLConveyer* pConveyer = AddConveyer(bSectionFeeds ? 7.0f : -1.0f, 3, 45);
        if (!bSectionFeeds)
        {
            pConveyer->SetPosition(-1.0f, 0.0f, 0.0f);
            pConveyer->SetRotationZ(0.0f); // its exit end at the origin
            pSection->SetPosition(7.0f, 0.0f, 3.0f);
            pSection->SetRotationZ(45.0f);
        }
        CGLElement* pS = bSectionFeeds ? static_cast<CGLElement*>(pSection) : pConveyer;
        CGLElement* pT = bSectionFeeds ? static_cast<CGLElement*>(pConveyer) : pSection;
        m_View.OnCommand(33102);
        Range({pS}, {pT});
        ASSERT_EQ(pS->GetNextDevice(), pT);
        if (bSectionFeeds)
        {
            // The exit at (0, +0.5) heading -90: the conveyor of length 2 runs along +Y.
            EXPECT_NEAR(pT->GetPositionX(), 0.0, 1e-5);
            EXPECT_NEAR(pT->GetPositionY(), 1.5, 1e-5);
            EXPECT_NEAR(std::remainder(pT->GetRotationZ() + 90.0, 360.0), 0.0, 1e-4);
        }
        else
        {
            EXPECT_NEAR(pT->GetPositionX(), 0.5, 1e-5);
            EXPECT_NEAR(pT->GetPositionY(), 0.0, 1e-5);
            EXPECT_NEAR(std::remainder(pT->GetRotationZ(), 360.0), 0.0, 1e-4);
        }
    }
}

TEST_F(ViewWiring, AutoTouchLinesUpAConveyorOnASectionsBranchExit)
{
    // A branch link from a section of form 0 leaves over its -Z side (0, -0.5), heading +90:
    // the conveyor of length 2 runs on along -Y from there, not along the main exit's heading.
    m_Doc.SetDisplayOptions(m_Doc.GetDisplayOptions() | 0x8);
    auto* pSection = Add(new CGLSectionConveyer);
    pSection->m_strName = "S";
    pSection->ApplyForm(); // form 0, Length 1.0
    CGLConveyer* pConveyer = AddConveyer(7.0f, 3.0f, 45.0f);
    m_View.OnCommand(32824);
    Range({pSection}, {pConveyer});
    ASSERT_EQ(pSection->m_pBranchNextDevice, pConveyer);
    EXPECT_NEAR(pConveyer->GetPositionX(), 0.0, 1e-5);
    EXPECT_NEAR(pConveyer->GetPositionY(), -1.5, 1e-5);
    EXPECT_NEAR(std::remainder(pConveyer->GetRotationZ() - 90.0, 360.0), 0.0, 1e-4);
}

// A conveyor touched to a decision point's or a cross conveyor's branch outlet takes the load
// where that outlet leaves and runs on along its heading, not along the main outlet's.
// A conveyor touched to a branch outlet runs on along it from the branch end: a decision point's
// branch 1 leaves at -a on the right side and +a on the left, its end BranchLength along it; the
// cross conveyor's branch outlet leaves at 90 degrees, half its branch length to the side.
TEST_F(ViewWiring, AutoTouchRunsAConveyorOnAlongABranchOutletsHeading)
{
    struct SCase
    {
        const char* pszWhat;
        int nKind; // 0 right decision point, 1 left decision point, 2 cross conveyor
        float fAngle;
        float fX, fY, fTurn; // the branch end and the conveyor's heading after the touch
    };
    m_Doc.SetDisplayOptions(m_Doc.GetDisplayOptions() | 0x8);
    const float s60 = std::sin(60.0f * 3.14159265f / 180.0f);
    for (const SCase& c : {SCase{"right, 90", 0, 90.0f, 0.0f, 1.05f, -90.0f},
                           SCase{"right, 60", 0, 60.0f, 0.525f, 1.05f * s60, -60.0f},
                           SCase{"left, 90", 1, 90.0f, 0.0f, -1.05f, 90.0f},
                           SCase{"cross", 2, 0.0f, 0.0f, -1.0f, 90.0f}})
    {
        SCOPED_TRACE(c.pszWhat);
        CGLElement* pSource = nullptr;
        if (c.nKind == 2)
            pSource = Add(new CGLCrossConveyer);
        else
        {
            auto* pDp =
                c.nKind == 0 ? new CGLDecisionPointConveyer : new CGLLeftDecisionPointConveyer;
            pDp->SetKakudo(c.fAngle);
            pSource = Add(pDp);
        }
        pSource->m_strName = std::string("SOURCE_") + c.pszWhat;
        CGLConveyer* pT = AddConveyer(7.0f, 3.0f, 45.0f);
        m_View.OnCommand(32824);
        Range({pSource}, {pT});
        ASSERT_EQ(pSource->m_pBranchNextDevice, pT);
        EXPECT_NEAR(std::remainder(pT->GetRotationZ() - c.fTurn, 360.0), 0.0, 1e-3);
        float tx, tz, ty;
        pT->GetEndPosition(0, &tx, &tz, &ty);
        EXPECT_NEAR(tx, c.fX, 1e-4);
        EXPECT_NEAR(ty, c.fY, 1e-4);
    }
}

// The pallet stacking device's output end is where linking touches what follows: at deck height,
// half its length ahead along its heading.
TEST_F(ViewWiring, AutoTouchPutsAConveyorOnAPalletStackersOutputEnd)
{
    m_Doc.SetDisplayOptions(m_Doc.GetDisplayOptions() | 0x8);
    auto* pStacker = Add(new CGLDanDumi);
    pStacker->m_strName = "DANDUMI_1";
    pStacker->SetLength(1.6f);
    pStacker->SetPosition(2.0f, 0.0f, 1.0f);
    pStacker->SetRotationZ(90.0f);
    CGLConveyer* pT = AddConveyer(7.0f, 3.0f, 45.0f);
    m_View.OnCommand(33102);
    Range({pStacker}, {pT});
    ASSERT_EQ(pStacker->GetNextDevice(), pT);
    EXPECT_NEAR(std::remainder(pT->GetRotationZ() - 90.0f, 360.0), 0.0, 1e-3);
    float tx, tz, ty;
    pT->GetEndPosition(0, &tx, &tz, &ty);
    EXPECT_NEAR(tx, 2.0f, 1e-4);
    EXPECT_NEAR(ty, 0.2f, 1e-4);
}

// A conveyor touched after a palletizing or depalletizing station starts where its deck ends,
// Length along its heading, whichever kind of station it is.
TEST_F(ViewWiring, AutoTouchPutsAConveyorOnAPalletStationsDeckEnd)
{
    m_Doc.SetDisplayOptions(m_Doc.GetDisplayOptions() | 0x8);
    struct SCase
    {
        const char* pszName;
        CGLElement* (*pfnMake)();
    };
    const SCase aCases[] = {
        {"PALLETIZING_STATION_1", []() -> CGLElement* { return new CGLPalletizingStation; }},
        {"PALLETIZING_STATION2_1", []() -> CGLElement* { return new CGLPalletizingStation2; }},
        {"DE_PALLETIZING_STATION_1", []() -> CGLElement* { return new CGLDePalletizingStation; }},
        {"DE_PALLETIZING_STATION2_1", []() -> CGLElement* { return new CGLDePalletizingStation2; }},
    };
    float x = 2.0f;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CGLElement* pStation = Add(c.pfnMake());
        pStation->m_strName = c.pszName;
        pStation->SetPosition(x, 0.0f, 1.0f);
        pStation->SetRotationZ(90.0f);
        CGLConveyer* pT = AddConveyer(x + 5.0f, 3.0f, 45.0f);
        m_View.OnCommand(33102);
        Range({pStation}, {pT});
        ASSERT_EQ(pStation->GetNextDevice(), pT);
        float tx, tz, ty;
        pT->GetEndPosition(0, &tx, &tz, &ty);
        EXPECT_NEAR(tx, x, 1e-4);
        EXPECT_NEAR(ty, 1.0f - pStation->GetLength(), 1e-4);
        x += 20.0f;
    }
}

// A conveyor touched to a merge runs on along the merge's outlet: the left/right merge's leaves
// at Angle - 180 (-90 here, its end 1 m along +Y), the Y merge's straight back (its end at -1).
TEST_F(ViewWiring, AutoTouchTurnsAConveyorFedByAMergeAlongTheOutlet)
{
    struct SCase
    {
        bool bY;
        float fX, fY, fTurn; // the conveyor after the touch
    };
    m_Doc.SetDisplayOptions(m_Doc.GetDisplayOptions() | 0x8);
    for (const SCase& c : {SCase{false, 0.0f, 2.0f, -90.0f}, SCase{true, -2.0f, 0.0f, 180.0f}})
    {
        SCOPED_TRACE(c.bY);
        CGLElement* pMerge = c.bY ? Add(new CGLLRMergeConveyer2) : Add(new CGLLRMergeConveyer);
        pMerge->m_strName = c.bY ? "Y" : "LR";
        CGLConveyer* pT = AddConveyer(7, 3, 45);
        m_View.OnCommand(33102);
        Range({pMerge}, {pT});
        ASSERT_EQ(pMerge->GetNextDevice(), pT);
        EXPECT_NEAR(pT->GetPositionX(), c.fX, 1e-4);
        EXPECT_NEAR(pT->GetPositionY(), c.fY, 1e-4);
        EXPECT_NEAR(std::remainder(pT->GetRotationZ() - c.fTurn, 360.0), 0.0, 1e-3);
    }
}

TEST_F(ViewWiring, AutoTouchSetsAnElementJoinedToAChuteAtRightAngles)
{
    // The chute's ports point sideways: what is joined to its outlet or inlet stands across it.
    m_Doc.SetDisplayOptions(m_Doc.GetDisplayOptions() | 0x8);
    for (bool bChuteFirst : {true, false})
    {
        SCOPED_TRACE(bChuteFirst);
        auto* pChute = Add(new CGLShootConveyer(0.0f, 0.0f, 0.0f, "A1", 90, &m_Doc));
        CGLConveyer* pConv = AddConveyer(7, 3, 0);
        CGLElement* pS = bChuteFirst ? static_cast<CGLElement*>(pChute) : pConv;
        CGLElement* pT = bChuteFirst ? static_cast<CGLElement*>(pConv) : pChute;
        m_View.OnCommand(33102);
        Range({pS}, {pT});
        ASSERT_EQ(pS->GetNextDevice(), pT);
        EXPECT_NEAR(std::fabs(CGLElement::NormalizeRotation(pT->GetRotationZ())), 90.0, 1e-4);
        float sx, sz, sy, tx, tz, ty;
        pS->GetPosition(0, &sx, &sz, &sy);
        pT->GetEndPosition(0, &tx, &tz, &ty);
        EXPECT_NEAR(sx, tx, 1e-5);
        EXPECT_NEAR(sy, ty, 1e-5);
    }
}

namespace
{
// A window whose connection wizard answers with a set choice, or is cancelled.
class CWizardWindow : public CQuietViewWindow
{
public:
    bool RunConnectWizard(CGLElement*, CGLElement*, SConnectChoice& choice) override
    {
        ++m_nShown;
        choice.m_nKind = 1;
        return m_bOk;
    }
    bool m_bOk = false;
    int m_nShown = 0;
};
} // namespace

TEST_F(ViewWiring, TheConveyorModeBuildsWhatTheWizardChose)
{
    CWizardWindow window;
    m_View.SetWindow(&window);
    CGLConveyer* pS = AddConveyer(0, 0, 0);
    CGLConveyer* pT = AddConveyer(6, 0, 0);
    const std::size_t nBefore = m_Doc.GetElementCount();
    m_Doc.SetModifiedFlag(false);
    m_View.OnCommand(33235);
    Range({pS}, {pT});
    EXPECT_EQ(window.m_nShown, 1);
    EXPECT_EQ(m_Doc.GetElementCount(), nBefore) << "a cancelled wizard builds nothing";
    EXPECT_EQ(m_Doc.m_Added.size(), 1u) << "and the link is still reported";
    EXPECT_TRUE(m_Doc.IsModified()) << "and the document is still marked modified";

    window.m_bOk = true;
    m_View.OnCommand(33235);
    Range({pS}, {pT});
    ASSERT_EQ(m_Doc.GetElementCount(), nBefore + 1);
    ASSERT_NE(pS->GetNextDevice(), nullptr);
    EXPECT_EQ(pS->GetNextDevice()->GetNextDevice(), pT);
    m_View.SetWindow(nullptr);
}

namespace
{
// An element that notes what the view asks of it.
class CCommandNode : public CNode
{
public:
    int GetToolCategory() override { return 3; }
    void SelectCommandMode(int nMode) override { m_nMode = nMode; }
    void RunViewCommand() override { ++m_nRuns; }
    void ShowContextMenu() override { ++m_nMenus; }
    int m_nMode = -1, m_nRuns = 0, m_nMenus = 0;
};
} // namespace

TEST_F(ViewWiring, ElementCommandsReachTheOnlySelectedElement)
{
    CCommandNode* p = Add(new CCommandNode);
    m_View.OnCommand(33303);
    EXPECT_EQ(p->m_nMenus, 0) << "nothing selected";
    m_Doc.SelectElement(p);
    const struct
    {
        unsigned nId;
        int nMode;
    } aModes[] = {{33869, 0}, {33871, 1}, {33870, 2}, {33873, 3}};
    for (const auto& c : aModes)
    {
        m_View.OnCommand(c.nId);
        EXPECT_EQ(p->m_nMode, c.nMode) << c.nId;
    }
    m_View.OnCommand(33872);
    m_View.OnCommand(33303);
    EXPECT_EQ(p->m_nRuns, 1);
    EXPECT_EQ(p->m_nMenus, 1);

    // The connection menu is the submenu of menu 442 that the element's category names.
    CScopedMenuRecorder menus;
    m_View.OnCommand(33709);
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    EXPECT_EQ(menus.GetTracked()[0].m_pMenu->GetItemId(2), 33193u) << "TargetDeviceConnect3";

    // The coordinate axes of the element, or of the holder of a held one.
    const int nBefore = p->GetCoordinate();
    m_View.OnCommand(33690);
    EXPECT_NE(p->GetCoordinate(), nBefore);
    CNode* pHolder = Add(new CNode);
    p->m_bAttached = 1;
    p->m_pAttachedTo = pHolder;
    const int nHolder = pHolder->GetCoordinate();
    m_View.OnCommand(33682);
    EXPECT_NE(pHolder->GetCoordinate(), nHolder);
    p->m_bAttached = 0;
    p->m_pAttachedTo = nullptr;
}

// The outlet and inlet face commands ("level/reset") level a sloped face and give a level one
// the slope its conveyor stands at: a tilted straight conveyor, and a curve by its climb.
TEST_F(ViewWiring, FaceCommandsLevelASlopedFaceAndSlopeALevelOne)
{
    CGLConveyer* pConv = AddConveyer(0, 0, 0);
    pConv->SetRotationY(10.0f); // its exit end raised
    auto* pCurve = Add(new CGLTurnCurveConveyer(5.0f, 0.0f, 0.0f, "CURVE", 900, &m_Doc, 0));
    pCurve->SetClimb(1.0f); // over its length of pi
    const double dCurve = std::atan(1.0 / pCurve->GetLength()) * 180.0 / M_PI;
    struct
    {
        CGLConveyer* pConveyor;
        double dSlope;
    } const aCases[] = {{pConv, 10.0}, {pCurve, dCurve}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pConveyor->GetName());
        m_Doc.ClearSelection();
        m_Doc.SelectElement(c.pConveyor);
        m_View.OnCommand(33833);
        EXPECT_NEAR(c.pConveyor->GetInputElevationAngle(), c.dSlope, 1e-3);
        m_View.OnCommand(33832);
        EXPECT_NEAR(c.pConveyor->GetOutputElevationAngle(), -c.dSlope, 1e-3);
        m_View.OnCommand(33833);
        EXPECT_EQ(c.pConveyor->GetInputElevationAngle(), 0.0f);
        EXPECT_NEAR(c.pConveyor->GetOutputElevationAngle(), -c.dSlope, 1e-3);
        m_View.OnCommand(33832);
        EXPECT_EQ(c.pConveyor->GetOutputElevationAngle(), 0.0f);
    }
    // A level conveyor's faces stay level.
    CGLConveyer* pLevel = AddConveyer(0, 5, 30);
    m_Doc.ClearSelection();
    m_Doc.SelectElement(pLevel);
    m_View.OnCommand(33833);
    EXPECT_EQ(pLevel->GetInputElevationAngle(), 0.0f);
}

TEST_F(ViewWiring, DoubleClickOnAnAnchorStartsItsDefaultLinkConnection)
{
    auto* pAnchor = Add(new CGLAnchorPoint);
    pAnchor->m_pDocument = &m_Doc;
    CNode* pTarget = Add(new CNode);
    m_Doc.SelectElement(pAnchor);
    m_View.OnLButtonDblClk(0, 0, 0);
    EXPECT_EQ(m_View.GetConnectionName(), "ControlConnect1");
    m_View.ConnectPair(pAnchor, pTarget, 0, false);
    EXPECT_TRUE(IsConnectedAs(pAnchor, pTarget, "ControlConnect1"));
}

TEST_F(ViewWiring, DoubleClickOnAScheduleManagerStartsItsScheduleConnection)
{
    // The document reaches its active view through its host.
    CViewForwardingHost host;
    host.m_pView = &m_View;
    m_Doc.SetViewHost(&host);
    auto* pManager = Add(new CGLBatchDeviceManager);
    pManager->m_pDocument = &m_Doc;
    CNode* pDevice = Add(new CNode);
    m_Doc.SelectElement(pManager);
    m_View.OnLButtonDblClk(0, 0, 0);
    EXPECT_EQ(m_View.GetConnectionName(), "BatchScheduleControl");
    m_View.ConnectPair(pManager, pDevice, 0, false);
    EXPECT_TRUE(IsConnectedAs(pManager, pDevice, "BatchScheduleControl"));
    m_Doc.SetViewHost(nullptr);
}

// A double click on a shipping controller starts the device-link mode: the devices linked next
// join its linked-device list, in the order they were linked, as list links.
TEST_F(ViewWiring, DoubleClickOnAShippingControllerLinksTheDevicesPickedNext)
{
    CViewForwardingHost host;
    host.m_pView = &m_View;
    m_Doc.SetViewHost(&host);
    auto* pController = Add(new CGLShippingController);
    pController->m_pDocument = &m_Doc;
    CNode* pFirst = Add(new CNode);
    CNode* pSecond = Add(new CNode);
    m_Doc.SelectElement(pController);
    m_View.OnLButtonDblClk(0, 0, 0);
    m_View.ConnectPair(pController, pSecond, 0, false);
    m_View.ConnectPair(pController, pFirst, 0, false);
    EXPECT_EQ(pController->GetTargetList(), (CElementList{pSecond, pFirst}));
    EXPECT_EQ(pFirst->GetSourceList(), CElementList{pController});
    EXPECT_TRUE(pController->GetNeighbourMap().empty()) << "no message link";
    EXPECT_EQ(pController->m_pNextDevice, nullptr) << "no flow link";
    m_Doc.SetViewHost(nullptr);
}

// A double click on a Tobrel controller or a timer counter starts linking its referenced
// devices; on an element without a double-click action it does nothing.
TEST_F(ViewWiring, DoubleClickOnAControllerOrTimerCounterStartsItsReferenceLinks)
{
    struct CNamingHost : CRecordingViewHost
    {
        bool StartNamedConnection(const std::string& strName) override
        {
            m_Started.push_back(strName);
            return true;
        }
        std::vector<std::string> m_Started;
    };
    using Links = std::vector<std::string>;
    const std::pair<CGLElement*, Links> cases[] = {
        {new CTobrelController, Links{"ReferenceConnect"}},
        {new CGLTimerCounter, Links{"ReferenceConnect"}},
        {new CGLConveyer, Links{}}};
    for (const auto& [pElement, expected] : cases)
    {
        SCOPED_TRACE(pElement->GetRuntimeClass()->m_lpszClassName);
        CNamingHost host;
        m_Doc.SetViewHost(&host);
        Add(pElement)->m_pDocument = &m_Doc;
        m_Doc.SelectElement(pElement);
        m_View.OnLButtonDblClk(0, 0, 0);
        EXPECT_EQ(host.m_Started, expected);
        m_Doc.ClearSelection();
        m_Doc.SetViewHost(nullptr);
    }
}

TEST_F(ViewWiring, AutoTouchRunsACarTrackOnFromTheEndOfTheTrackBeforeIt)
{
    // A car track is placed by its start: the track that follows is moved so that it starts
    // where the one before ends, at the same height, and turned to run on the same way.
    struct SCase
    {
        const char* pszSource;
        float fTurn;            // of the source, degrees about the height axis
        float fX, fY, fHeading; // the target's start and turn after the touch
    };
    const SCase aCases[] = {
        {"straight", 0.0f, 2.0f, 0.0f, 0.0f},
        {"straight", 90.0f, 0.0f, -2.0f, 90.0f},
        {"straight", -30.0f, 1.7320508f, 1.0f, -30.0f},
        // A right quarter circle of radius 2 ends 2 ahead and 2 to its right, turned by -90.
        {"right curve", 0.0f, 2.0f, 2.0f, -90.0f},
        {"left curve", 0.0f, 2.0f, -2.0f, 90.0f},
        // The main exit of a Y-form decision point of angle 90 lies at (1.5, -1), turned by 90.
        {"decision point", 0.0f, 1.5f, -1.0f, 90.0f},
    };
    m_Doc.SetDisplayOptions(m_Doc.GetDisplayOptions() | 0x8);
    int nNumber = 700;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(std::string(c.pszSource) + " " + std::to_string(c.fTurn));
        const std::string strName = "T" + std::to_string(++nNumber);
        CGLCarTrackBase* pS = nullptr;
        if (std::string(c.pszSource) == "straight")
            pS = new CGLCarTrackBase(0.0f, 0.0f, 0.0f, strName, nNumber, &m_Doc);
        else if (std::string(c.pszSource) == "right curve")
            pS = new CGLRightCurveCarTrackBase(0.0f, 0.0f, 0.0f, strName, nNumber, &m_Doc);
        else if (std::string(c.pszSource) == "left curve")
            pS = new CGLLeftCurveCarTrackBase(0.0f, 0.0f, 0.0f, strName, nNumber, &m_Doc);
        else
        {
            auto* pFork = new CGLDecisionPointCarTrack(0.0f, 0.0f, 0.0f, strName, nNumber, &m_Doc);
            pFork->SetForm(CGLDecisionPointCarTrack::FORM_Y);
            pFork->SetAngle(90.0f);
            pS = pFork;
        }
        Add(pS);
        if (std::string(c.pszSource) == "straight")
            pS->SetLength(2.0f);
        pS->SetRotationZ(c.fTurn);
        const int nTarget = ++nNumber;
        auto* pT = Add(
            new CGLCarTrackBase(7.0f, 0.0f, 3.0f, "T" + std::to_string(nTarget), nTarget, &m_Doc));
        pT->SetRotationZ(45.0f);
        m_View.OnCommand(33102);
        Range({pS}, {pT});
        ASSERT_EQ(pS->GetNextDevice(), pT);
        EXPECT_NEAR(pT->GetPositionX(), c.fX, 1e-4);
        EXPECT_NEAR(pT->GetPositionY(), c.fY, 1e-4);
        EXPECT_NEAR(pT->GetPositionZ(), 0.0, 1e-5);
        EXPECT_NEAR(std::remainder(pT->GetRotationZ() - c.fHeading, 360.0), 0.0, 1e-3);
        EXPECT_NEAR(pT->GetRotationX(), 0.0, 1e-3);
        EXPECT_NEAR(pT->GetRotationY(), 0.0, 1e-3);
    }
}
