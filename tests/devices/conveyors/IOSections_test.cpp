#include "ConveyerTestKit.h"
#include "CurveTestKit.h"
#include "control/jobs/GLJobManager.h"
#include "data/JobRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLInputSection.h"
#include "devices/conveyors/GLLRMergeConveyer.h"
#include "devices/conveyors/GLOutputSection.h"
#include "devices/conveyors/GLSorterInputSection.h"
#include "devices/loads/Box.h"
#include "devices/vehicles/GLCar.h"
#include "devices/vehicles/GLCarTrackCurve.h"
#include "devices/vehicles/TobrelAutoWH.h"
#include "document/QoremuDoc.h"
#include "geometry/LocalMatrixCalculator.h"
#include "kernel/PathFinder.h"
#include "platform/Archive.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/NameLists.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A parent device (a crane in a model): keeps the storing jobs it is sent, answers whether it is
// ready and where it heads, and takes the loads handed to it.
class CTestParent : public CGLElement
{
public:
    CTestParent() { m_strName = "CRANE"; }
    int IsReadyForLoad() const override { return m_bReady ? 1 : 0; }
    void ReceiveTransportInstruction(CMessage* p) override { m_Jobs.emplace_back(p); }
    int AddBoxFrom(CGLElement* pLoad, CGLElement*) override { return Take(pLoad); }
    int AddLoad(CGLElement* pLoad) override { return Take(pLoad); }
    int Take(CGLElement* pLoad)
    {
        if (!m_bAccept)
            return 0;
        m_Taken.push_back(pLoad);
        pLoad->SetParentLink(this);
        return 1;
    }
    bool m_bReady = false;
    bool m_bAccept = true;
    std::vector<std::unique_ptr<CMessage>> m_Jobs;
    CElementList m_Taken;
};

struct CInputLine
{
    explicit CInputLine(int nAction = 0, bool bParent = true)
    {
        pSection = model.Add(new CGLInputSection(3.0f, 0.5f, 7.0f, "IN", 0, &model.m_doc, nullptr));
        pSection->SetAction(nAction);
        pSection->ResetForRun();
        if (bParent)
        {
            pParent = model.Add(new CTestParent);
            pSection->m_pParentDevice = pParent;
        }
    }
    void HeadHere()
    {
        pParent->m_bReady = true;
        pParent->m_strDestination = "IN";
    }
    CConveyerModelOf<> model{0.1};
    CGLInputSection* pSection = nullptr;
    CTestParent* pParent = nullptr;
};

struct COutputLine
{
    explicit COutputLine(int nAction = 0)
    {
        pSection =
            model.Add(new CGLOutputSection(0.0f, 0.0f, 0.0f, "OUT", 0, &model.m_doc, nullptr));
        pSection->SetAction(nAction);
        pSection->ResetForRun();
        pSink = model.Add(new CTestSink("SINK", 1.0f));
        pSection->SetNextDevice(pSink);
    }
    CConveyerModelOf<> model{0.1};
    CGLOutputSection* pSection = nullptr;
    CTestSink* pSink = nullptr;
};

// Writes the element part and the version word of a section record that has only those.
CArchive& StartRecord(CArchive& ar, std::int32_t nVersion)
{
    CGLElement plain;
    plain.Serialize(ar);
    ar << nVersion;
    return ar;
}
} // namespace

TEST(CInOutputSectionCommon, DockingPointsFollowTheMechanism)
{
    CInOutputSectionCommon section;
    section.SetBarLength(4.0f);
    struct
    {
        int nAction;
        bool bExists;
        float fEntryX, fEntryTurn, fExitX, fExitTurn;
    } const aCases[] = {{0, true, -0.65f, 180.0f, 0.65f, 0.0f},
                        {1, true, -0.65f, 180.0f, 0.65f, 0.0f},
                        {3, true, -0.65f, 180.0f, 0.65f, 0.0f},
                        {2, true, 2.0f, 0.0f, -2.0f, 180.0f},
                        {5, false, 0, 0, 0, 0}};
    for (const auto& c : aCases)
    {
        section.SetAction(c.nAction);
        float x = 9.0f, z = 9.0f, y = 9.0f, aTurn[4] = {};
        ASSERT_EQ(section.GetInletGeometry(&x, &z, &y, aTurn) != 0, c.bExists) << c.nAction;
        if (!c.bExists)
        {
            EXPECT_EQ(section.GetOutletGeometry(&x, &z, &y, aTurn), 0);
            continue;
        }
        EXPECT_FLOAT_EQ(x, c.fEntryX) << c.nAction;
        EXPECT_FLOAT_EQ(z, 0.3f);
        EXPECT_FLOAT_EQ(aTurn[2], c.fEntryTurn) << c.nAction;
        ASSERT_EQ(section.GetOutletGeometry(&x, &z, &y, aTurn), 1);
        EXPECT_FLOAT_EQ(x, c.fExitX) << c.nAction;
        EXPECT_FLOAT_EQ(aTurn[2], c.fExitTurn) << c.nAction;
    }
    // Each concrete section keeps only its own end.
    CGLInputSection in;
    CGLOutputSection out;
    EXPECT_EQ(in.GetOutletGeometry(nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(out.GetInletGeometry(nullptr, nullptr, nullptr, nullptr), 0);
}

TEST(CInOutputSectionCommon, RecordsReadByVersion)
{
    CInOutputSectionCommon section;
    section.SetAction(2);
    section.SetBarLength(3.5f);
    section.SetJobRequestGroupText("G1");
    section.SetDeckForm(2);
    const std::vector<std::uint8_t> aBytes = StoreRecord(section);
    CInOutputSectionCommon copy;
    EXPECT_EQ(LoadRecord(copy, aBytes), 0u);
    EXPECT_EQ(copy.GetAction(), 2);
    EXPECT_FLOAT_EQ(copy.GetBarLength(), 3.5f);
    EXPECT_EQ(copy.GetJobRequestGroupText(), "G1");
    EXPECT_EQ(StoreRecord(copy), aBytes);

    CArchive v2;
    StartRecord(v2, 2);
    for (int i = 0; i < 7; ++i)
        v2 << 1.0f;
    v2 << std::int32_t{1} << std::int32_t{0} << std::int32_t{1};
    CInOutputSectionCommon old;
    EXPECT_EQ(LoadRecord(old, v2.GetBuffer()), 0u);
    EXPECT_EQ(old.GetAction(), 1);
    EXPECT_TRUE(old.GetJobRequestGroupText().empty());
    EXPECT_EQ(old.GetDeckForm(), 0);
}

// A model file whose plain section was written by a newer program (version 6 and up) is read
// with the fields this program knows, and what follows the section is read in place.
TEST(CInOutputSectionCommon, ANewerSectionRecordInAModelFileIsReadAsTheNewestKnown)
{
    RegisterAllClasses();
    for (const std::int32_t nVersion : {5, 6, 9})
    {
        SCOPED_TRACE(nVersion);
        SFixtureModel model;
        SFixtureElement section;
        section.m_strName = "SECTION_1";
        section.m_strClass = "CInOutputSectionCommon";
        section.m_fnWriteTail = [nVersion](CFixtureWriter& w)
        {
            w.Int(nVersion);
            for (const float f : {0.15f, 3.5f, 0.25f, 0.6f, 0.03f, 0.4f, 0.3f})
                w.Float(f);
            w.Int(2); // bar
            w.Int(0); // no forward arrow
            w.Int(1); // backward arrow
            w.Text("GROUP_A");
            w.Int(2); // six rollers
            CLocalMatrixCalculator().Serialize(w.m_ar);
        };
        SFixtureElement after;
        after.m_strName = "AFTER_1";
        after.m_nId = 2;
        after.m_fPositionX = 4.5f;
        model.m_Elements = {section, after};
        CQoremuDoc doc;
        CArchive in(WriteModelFixture(model));
        std::string strError;
        ASSERT_TRUE(doc.ReadModel(in, &strError)) << strError;
        auto* pSection = dynamic_cast<CInOutputSectionCommon*>(doc.FindElement("SECTION_1"));
        ASSERT_NE(pSection, nullptr);
        EXPECT_FLOAT_EQ(pSection->GetBarDiameter(), 0.15f);
        EXPECT_FLOAT_EQ(pSection->GetBarLength(), 3.5f);
        EXPECT_FLOAT_EQ(pSection->GetLiftPosition(), 0.25f);
        EXPECT_FLOAT_EQ(pSection->GetLiftUpMax(), 0.6f);
        EXPECT_FLOAT_EQ(pSection->GetAnimationSpeed1(), 0.4f);
        EXPECT_FLOAT_EQ(pSection->GetAnimationSpeed2(), 0.3f);
        EXPECT_EQ(pSection->GetAction(), 2);
        EXPECT_EQ(pSection->GetJobRequestGroupText(), "GROUP_A");
        EXPECT_EQ(pSection->GetDeckForm(), 2);
        CGLElement* pAfter = doc.FindElement("AFTER_1");
        ASSERT_NE(pAfter, nullptr) << "the next record is read where it begins";
        EXPECT_FLOAT_EQ(pAfter->GetLocalX(), 4.5f);
    }
}

// A sensor or stopper added to a selected section stands on its deck (0.3 high); on a section
// of Form 5 it stands 0.3 above the deck top, and a section added as a child there gets a lift.
TEST(CInOutputSectionCommon, AChildOfAFormFiveSectionRidesAboveTheDeckWithALift)
{
    struct
    {
        int nForm;
        void (CQoremuDoc::*pfnAdd)();
        const char* pszPrefix;
        float fHeight;
    } const aCases[] = {{5, &CQoremuDoc::OnAddStopper, "STOPPER_", 0.6f},
                        {5, &CQoremuDoc::OnAddSensor, "SENSOR_", 0.6f},
                        {0, &CQoremuDoc::OnAddStopper, "STOPPER_", 0.3f}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszPrefix + std::to_string(c.nForm));
        CConveyerModel model;
        auto* pSection = model.Add(new CGLOutputSection);
        pSection->SetForm(c.nForm);
        model.m_doc.SelectElement(pSection);
        (model.m_doc.*c.pfnAdd)();
        ASSERT_EQ(pSection->m_ChildList.size(), 1u);
        CGLElement* pChild = pSection->m_ChildList.front();
        EXPECT_EQ(pChild->GetName().rfind(c.pszPrefix, 0), 0u);
        EXPECT_EQ(pChild->GetParentDevice(), pSection);
        EXPECT_FLOAT_EQ(pChild->m_fPositionZ, c.fHeight);
    }
    CInOutputSectionCommon holder;
    CInOutputSectionCommon lifted, plain;
    holder.SetForm(5);
    holder.OnChildAdded(&lifted);
    EXPECT_FLOAT_EQ(lifted.m_fPositionZ, 0.3f + 0.3f);
    EXPECT_EQ(lifted.GetAction(), 1);
    holder.SetForm(0);
    plain.SetAction(2);
    holder.OnChildAdded(&plain);
    EXPECT_EQ(plain.GetAction(), 0);
    EXPECT_EQ(holder.m_ChildList.size(), 2u);
    holder.m_ChildList.clear();
}

// A route passes a section as one standing node (kind 3) half its length from each end; a route
// that starts on it 0.3 along runs the remaining 1.0 of its 1.3 to the next element.
TEST(CInOutputSectionCommon, RoutesPassItAsOneNodeHalfItsLengthFromEachEnd)
{
    CConveyerModel model;
    CGLElement* pBefore = model.AddConveyer("BEFORE");
    CGLElement* pAfter = model.AddConveyer("AFTER");
    auto* pSection = model.Add(new CGLOutputSection);
    pSection->m_pPreviousDevice = pBefore;
    pSection->m_pNextDevice = pAfter;
    CPathFinder finder;
    CPathFinderNodeList& list = finder.GetNodeList(pSection);
    ASSERT_TRUE(pSection->CanRouteThrough(list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->m_nKind, 3);
    double d = 0.0;
    EXPECT_TRUE(list[0]->FindNextLink(pAfter, d));
    EXPECT_NEAR(d, 0.65, 1e-6);
    EXPECT_TRUE(list[0]->FindPreviousLink(pBefore, d));
    EXPECT_NEAR(d, 0.65, 1e-6);
    CPathFinderNode* pStart = nullptr;
    ASSERT_TRUE(pSection->FindRouteStep(1, finder, pSection, 0.3, 0, pStart));
    ASSERT_NE(pStart, nullptr);
    EXPECT_EQ(pStart->m_nKind, 1);
    EXPECT_TRUE(pStart->FindNextLink(pAfter, d));
    EXPECT_NEAR(d, 1.0, 1e-6);
}

TEST(CGLInputSection, AnAcceptedLoadSendsTheParentAStoringJob)
{
    struct
    {
        int nAction;
        float fY, fZ;
    } const aCases[] = {
        {0, 0.5f + 0.3f, 7.0f}, {1, 0.5f + 0.3f + 0.5f, 7.0f}, {2, 0.5f + 0.3f, 7.0f - 2.0f}};
    for (const auto& c : aCases)
    {
        CInputLine line(c.nAction);
        CTestLoad* pLoad = line.model.AddLoad("P1", 1.1f);
        ASSERT_EQ(line.pSection->AddBox(pLoad), 1);
        EXPECT_EQ(pLoad->GetParentDevice(), line.pSection);
        ASSERT_EQ(line.pParent->m_Jobs.size(), 1u);
        const CMessage& job = *line.pParent->m_Jobs[0];
        EXPECT_EQ(job.GetIntParam("m_nMessageType"), 2);
        EXPECT_FLOAT_EQ(job.GetFloatParam("m_fXDestination"), 3.0f);
        EXPECT_NEAR(job.GetFloatParam("m_fYDestination"), c.fY, 1e-5) << c.nAction;
        EXPECT_NEAR(job.GetFloatParam("m_fZDestination"), c.fZ, 1e-5) << c.nAction;
        EXPECT_EQ(job.GetStringParam("m_strDestinationElementName"), "IN");
        EXPECT_EQ(job.GetStringParam("m_strPalletName"), "P1");
        // A new section stands turned by -90 degrees: the load's extent along X is its width.
        EXPECT_NEAR(job.GetFloatParam("PalletSize"), pLoad->m_fWidth, 1e-5);
        // The place is taken: a second load is refused and keeps its giver.
        EXPECT_EQ(line.pSection->AddBox(line.model.AddLoad("P2")), 0);
    }
    // Turned square to the X axis, the extent is the load's length.
    CInputLine line;
    line.pSection->m_fRotationZ = 0.0f;
    ASSERT_EQ(line.pSection->AddBox(line.model.AddLoad("P1", 1.1f)), 1);
    ASSERT_EQ(line.pParent->m_Jobs.size(), 1u);
    EXPECT_NEAR(line.pParent->m_Jobs[0]->GetFloatParam("PalletSize"), 1.1, 1e-5);
}

// Set by its crane, the section sends no storing job: an accepted box takes its pending
// destination, which is emptied, with a parent or without one; its group text stays its own.
TEST(CGLInputSection, UsingTheLoadsDestinationSendsNoJob)
{
    for (const bool bParent : {true, false})
    {
        SCOPED_TRACE(bParent);
        CInputLine line(0, bParent);
        line.pSection->SetUseLoadDestination(1);
        auto* pBox = line.model.Add(new CGLBox);
        pBox->SetDestination("IN");
        pBox->SetPendingDestination("AISLE_2");
        pBox->SetLoadText2("GROUP_7");
        ASSERT_EQ(line.pSection->AddBox(pBox), 1);
        EXPECT_EQ(pBox->GetDestination(), "AISLE_2");
        EXPECT_EQ(pBox->GetPendingDestination(), "");
        EXPECT_EQ(pBox->GetLoadText2(), "GROUP_7");
        if (bParent)
        {
            EXPECT_TRUE(line.pParent->m_Jobs.empty());
        }
    }
    // A load that is no box has no pending destination and keeps the one it came with.
    CInputLine line;
    line.pSection->SetUseLoadDestination(1);
    CTestLoad* pLoad = line.model.AddLoad("P1");
    pLoad->SetDestination("IN");
    ASSERT_EQ(line.pSection->AddBox(pLoad), 1);
    EXPECT_EQ(pLoad->GetDestination(), "IN");
    EXPECT_TRUE(line.pParent->m_Jobs.empty());
}

TEST(CGLInputSection, PlainSectionHandsOverOnlyAfterTheCycleToAParentHeadingForIt)
{
    CInputLine line;
    line.pSection->SetCycleTime(0.2f);
    CTestLoad* pLoad = line.model.AddLoad("P1");
    ASSERT_EQ(line.pSection->AddBox(pLoad), 1);
    line.model.Step(5);
    EXPECT_TRUE(line.pParent->m_Taken.empty()); // the parent is not heading here
    line.pParent->m_bReady = true;
    line.pParent->m_strDestination = "ELSEWHERE";
    line.model.Step(5);
    EXPECT_TRUE(line.pParent->m_Taken.empty());
    line.HeadHere();
    line.model.Step(2); // 0.2 s: not yet strictly past the cycle
    EXPECT_TRUE(line.pParent->m_Taken.empty());
    line.model.Step();
    ASSERT_EQ(line.pParent->m_Taken.size(), 1u);
    EXPECT_EQ(line.pParent->m_Taken[0], pLoad);
    EXPECT_EQ(line.pSection->GetHeldObject1(), nullptr);
    EXPECT_FLOAT_EQ(line.pSection->GetElapsedTime(), 0.0f);

    // A refused hand-over keeps the load for the next step.
    CTestLoad* pSecond = line.model.AddLoad("P2");
    line.pParent->m_bAccept = false;
    ASSERT_EQ(line.pSection->AddBox(pSecond), 1);
    line.model.Step(6);
    EXPECT_EQ(line.pSection->GetHeldObject1(), pSecond);
}

// In double mode the second load enters the second place while the first waits; the wait runs
// on after the first is handed over, so the second goes to the parent at the next step without
// a wait of its own. A section that turns its loads turns each on arrival, into -180..180.
TEST(CGLInputSection, ADoubleSectionHandsItsSecondLoadOnWithoutASecondWait)
{
    CInputLine line;
    line.pSection->SetDoubleMode(1);
    line.pSection->SetCycleTime(0.2f);
    line.pSection->SetRotateLoads(1);
    line.pSection->SetLoadRotation(270.0f);
    line.HeadHere();
    CTestLoad* pFirst = line.model.AddLoad("P1");
    pFirst->SetRotationZ(100.0f);
    ASSERT_EQ(line.pSection->AddBox(pFirst), 1);
    EXPECT_EQ(line.pSection->GetHeldObject2(), pFirst);
    EXPECT_FLOAT_EQ(pFirst->GetRotationZ(), 10.0f);
    line.model.Step(); // moves forward: 0.1 s
    EXPECT_EQ(line.pSection->GetHeldObject1(), pFirst);
    CTestLoad* pSecond = line.model.AddLoad("P2");
    ASSERT_EQ(line.pSection->AddBox(pSecond), 1);
    EXPECT_FLOAT_EQ(pSecond->GetRotationZ(), -90.0f);
    EXPECT_EQ(line.pSection->AddBox(line.model.AddLoad("P3")), 0); // both places taken
    line.model.Step(2);                                            // 0.3 s: past the cycle
    ASSERT_EQ(line.pParent->m_Taken.size(), 1u);
    EXPECT_EQ(line.pParent->m_Taken[0], pFirst);
    EXPECT_NEAR(line.pSection->GetElapsedTime(), 0.3f, 1e-5);
    line.model.Step();
    ASSERT_EQ(line.pParent->m_Taken.size(), 2u);
    EXPECT_EQ(line.pParent->m_Taken[1], pSecond);
    EXPECT_EQ(line.pSection->GetWorkCount(), 0);
}

namespace
{
// The record of a section taken out of its line: its links to the test's stand-ins (not
// archivable) are left out and put back.
std::vector<std::uint8_t> StoreAlone(CGLElement& section)
{
    CGLElement* const pHeld = section.GetHeldObject1();
    CGLElement* const pParent = section.m_pParentDevice;
    CGLElement* const pNext = section.m_pNextDevice;
    section.SetHeldObject1(nullptr);
    section.m_pParentDevice = section.m_pNextDevice = nullptr;
    std::vector<std::uint8_t> aBytes = StoreRecord(section);
    section.SetHeldObject1(pHeld);
    section.m_pParentDevice = pParent;
    section.m_pNextDevice = pNext;
    return aBytes;
}
} // namespace

TEST(CGLInputSection, ASectionSavedHalfwayThroughItsCycleHandsOverAtTheSameStepWhenRead)
{
    CInputLine line;
    ASSERT_EQ(line.pSection->AddBox(line.model.AddLoad("P1")), 1);
    line.HeadHere();
    line.model.Step(7);
    ASSERT_GT(line.pSection->GetElapsedTime(), 0.5f);
    CInputLine copy;
    ASSERT_EQ(LoadRecord(*copy.pSection, StoreAlone(*line.pSection)), 0u);
    copy.pSection->m_pParentDevice = copy.pParent;
    copy.pSection->SetDocument(&copy.model.m_doc);
    EXPECT_FLOAT_EQ(copy.pSection->GetElapsedTime(), line.pSection->GetElapsedTime());
    ASSERT_EQ(copy.pSection->AddBox(copy.model.AddLoad("P1")), 1);
    copy.HeadHere();
    for (int i = 0; i < 30; ++i)
    {
        line.model.Step();
        copy.model.Step();
        ASSERT_EQ(copy.pParent->m_Taken.size(), line.pParent->m_Taken.size()) << "step " << i;
    }
    EXPECT_EQ(line.pParent->m_Taken.size(), 1u);
}

namespace
{
// Where a section's record holds the version word followed by its speed (2.0); the record's
// size when it does not.
std::size_t VersionBeforeSpeed(const std::vector<std::uint8_t>& bytes, std::int32_t nVersion)
{
    std::uint8_t aWords[8] = {};
    const float fSpeed = 2.0f;
    std::memcpy(aWords, &nVersion, 4);
    std::memcpy(aWords + 4, &fSpeed, 4);
    return static_cast<std::size_t>(std::search(bytes.begin(), bytes.end(), aWords, aWords + 8) -
                                    bytes.begin());
}
} // namespace

// A section is saved as the format's version 12 record; only one whose held load has
// begun its wait adds the time waited (version 13). The version word comes right before the
// section's speed (2.0).
TEST(CGLInputSection, SavedAsVersion12UnlessItsLoadHasBegunItsWait)
{
    CInputLine line;
    const std::vector<std::uint8_t> aRest = StoreAlone(*line.pSection);
    EXPECT_LT(VersionBeforeSpeed(aRest, 12), aRest.size());
    EXPECT_EQ(VersionBeforeSpeed(aRest, 13), aRest.size());
    CGLInputSection rest;
    EXPECT_EQ(LoadRecord(rest, aRest), 0u);
    EXPECT_FLOAT_EQ(rest.GetElapsedTime(), 0.0f);

    ASSERT_EQ(line.pSection->AddBox(line.model.AddLoad("P1")), 1);
    line.HeadHere();
    line.model.Step(7);
    ASSERT_GT(line.pSection->GetElapsedTime(), 0.5f);
    const std::vector<std::uint8_t> aWaiting = StoreAlone(*line.pSection);
    EXPECT_LT(VersionBeforeSpeed(aWaiting, 13), aWaiting.size());
    CGLInputSection waiting;
    EXPECT_EQ(LoadRecord(waiting, aWaiting), 0u);
    EXPECT_FLOAT_EQ(waiting.GetElapsedTime(), line.pSection->GetElapsedTime());
}

TEST(CGLInputSection, WithoutAParentItTakesLoadsAndHandsNothingOn)
{
    CInputLine line(0, false);
    CTestLoad* pLoad = line.model.AddLoad("P1");
    ASSERT_EQ(line.pSection->AddBox(pLoad), 1);
    line.model.Step(40);
    EXPECT_EQ(line.pSection->GetHeldObject1(), pLoad);
    EXPECT_EQ(line.pSection->GetWorkCount(), 1);
}

TEST(CGLInputSection, LiftRunsItsCycleAndPassesLeftOverTimeOn)
{
    CInputLine line(1);
    line.pSection->SetCycleTime(0.2f);
    line.pSection->SetAnimationSpeed1(1.0f);
    line.pSection->SetAnimationSpeed2(1.0f);
    line.pSection->SetLiftUpMax(0.45f);
    line.HeadHere();
    CTestLoad* pLoad = line.model.AddLoad("P1");
    ASSERT_EQ(line.pSection->AddBox(pLoad), 1);
    EXPECT_EQ(line.pSection->GetCurrentStateNumber(), CGLInputSection::STATE_OUT);
    EXPECT_FLOAT_EQ(line.pSection->GetFreeRoom(nullptr, nullptr), 0.0f);
    line.model.Step(4); // 0.02 + 0.4 = 0.42
    EXPECT_NEAR(line.pSection->GetLiftPosition(), 0.42f, 1e-4);
    // The next step reaches the top after 0.03 s and counts the other 0.07 s of hand-over time.
    line.model.Step();
    EXPECT_FLOAT_EQ(line.pSection->GetLiftPosition(), 0.45f);
    EXPECT_EQ(line.pSection->GetCurrentStateNumber(), CGLInputSection::STATE_HANDOVER);
    EXPECT_NEAR(line.pSection->GetElapsedTime(), 0.07f, 1e-4);
    line.model.Step(); // 0.17
    EXPECT_TRUE(line.pParent->m_Taken.empty());
    line.model.Step(); // reaches the cycle: taken at or after it, then down at once
    ASSERT_EQ(line.pParent->m_Taken.size(), 1u);
    EXPECT_EQ(line.pSection->GetCurrentStateNumber(), CGLInputSection::STATE_BACK);
    EXPECT_LT(line.pSection->GetLiftPosition(), 0.45f);

    // While it returns a single-mode section has no room; in double mode a load waits.
    EXPECT_FLOAT_EQ(line.pSection->GetFreeRoom(nullptr, nullptr), 0.0f);
    line.pSection->SetDoubleMode(1);
    EXPECT_FLOAT_EQ(line.pSection->GetFreeRoom(nullptr, nullptr), 1.3f);
    CTestLoad* pSecond = line.model.AddLoad("P2");
    EXPECT_EQ(line.pSection->AddBox(pSecond), 1);
    EXPECT_EQ(line.pSection->GetHeldObject2(), pSecond);
    line.model.Step(5); // down, then out again with the waiting load
    EXPECT_EQ(line.pSection->GetHeldObject1(), pSecond);
    EXPECT_EQ(line.pSection->GetCurrentStateNumber(), CGLInputSection::STATE_OUT);
}

// A lift whose load is taken off the top while it waits to hand it over goes down at once, also
// while its parent is heading for it and the hand-over time has not run out.
TEST(CGLInputSection, LiftWhoseLoadIsTakenOffReturnsAtOnce)
{
    CInputLine line(1);
    line.pSection->SetCycleTime(0.5f);
    line.pSection->SetAnimationSpeed1(1.0f);
    line.pSection->SetLiftUpMax(0.45f);
    line.HeadHere();
    ASSERT_EQ(line.pSection->AddBox(line.model.AddLoad("P1")), 1);
    line.model.Step(5); // up after 0.43 s, then 0.07 s of the hand-over time
    ASSERT_EQ(line.pSection->GetCurrentStateNumber(), CGLInputSection::STATE_HANDOVER);
    CGLElement* pTaken = nullptr;
    ASSERT_TRUE(line.pSection->TakeOutLoad(&pTaken));
    line.model.Step();
    EXPECT_EQ(line.pSection->GetCurrentStateNumber(), CGLInputSection::STATE_BACK);
    EXPECT_TRUE(line.pParent->m_Taken.empty());
}

TEST(CGLInputSection, ValuesAndConditionReports)
{
    CInputLine line;
    CMessageParam param;
    ASSERT_EQ(line.pSection->GetValue("EntrySpace", param), 1);
    EXPECT_NEAR(param.GetDouble(), 1.3, 1e-6);
    line.pSection->AddBox(line.model.AddLoad("P1"));
    ASSERT_EQ(line.pSection->GetValue("ChildCount", param), 1);
    EXPECT_EQ(param.GetInt(), 1);
    EXPECT_EQ(line.pSection->GetValue("NoSuchValue", param), 0);
    // The values it can be read for, and the two it can be set.
    CGLElement& element = *line.pSection;
    std::vector<std::string> list;
    element.GetValueList(list);
    EXPECT_EQ(list, (std::vector<std::string>{"Speed,FLOAT", "EntrySpace,FLOAT", "Power,BOOL",
                                              "ChildCount,INTEGER"}));
    element.GetSetValueList(list);
    EXPECT_EQ(list, (std::vector<std::string>{"Speed,FLOAT", "Power,BOOL"}));
    // A section without load and without enhancement form answers false from its step.
    CInputLine empty;
    EXPECT_EQ(empty.pSection->TransferStep(0.1f, 0, nullptr), 0);
    empty.pSection->SetEnhancementForm(1);
    empty.HeadHere();
    EXPECT_EQ(empty.pSection->TransferStep(0.1f, 0, nullptr), 1);
    EXPECT_NEAR(empty.pSection->GetElapsedTime(), 0.1f, 1e-6);
}

TEST(CGLInputSection, RecordsReadAtEveryVersionAndKeepTheirDefaults)
{
    CGLInputSection section;
    section.SetAction(2);
    section.SetLiftUpMax(0.7f);
    section.SetBarLength(3.0f);
    section.SetGroupName("GRP");
    section.SetNextDestination("N");
    const std::vector<std::uint8_t> aBytes = StoreRecord(section);
    CGLInputSection copy;
    EXPECT_EQ(LoadRecord(copy, aBytes), 0u);
    EXPECT_EQ(copy.GetAction(), 2);
    EXPECT_FLOAT_EQ(copy.GetLiftUpMax(), 0.7f);
    EXPECT_EQ(copy.GetGroupName(), "GRP");
    EXPECT_EQ(StoreRecord(copy), aBytes);

    // Version 5: the Form word up to 4 is not there, the action is, the lift floats are not.
    CArchive v5;
    StartRecord(v5, 5) << 2.0f << std::int32_t{1} << 10.0f << std::int32_t{0} << std::string("D")
                       << std::string() << std::string() << std::int32_t{0} << std::int32_t{1};
    CGLInputSection old;
    EXPECT_EQ(LoadRecord(old, v5.GetBuffer()), 0u);
    EXPECT_EQ(old.GetAction(), 1);
    EXPECT_FLOAT_EQ(old.GetLiftUpMax(), 0.5f);
    EXPECT_FLOAT_EQ(old.GetBarLength(), 4.0f);
    EXPECT_EQ(old.GetDefDestination(), "D");
    EXPECT_EQ(old.GetForm(), 0);

    // Version 4 holds the Form word; version 6 one dropped word and a state number (4: kept).
    CArchive v4;
    StartRecord(v4, 4) << 2.0f << std::int32_t{3} << std::int32_t{0} << 0.0f << std::int32_t{0}
                       << std::string() << std::string() << std::string() << std::int32_t{0};
    EXPECT_EQ(LoadRecord(old, v4.GetBuffer()), 0u);
    EXPECT_EQ(old.GetForm(), 3);
    for (std::int32_t nState : {3, 4})
    {
        CArchive v6;
        StartRecord(v6, 6) << 2.0f << std::int32_t{0} << 0.0f << std::int32_t{0} << std::string()
                           << std::string() << std::string() << std::int32_t{0} << std::int32_t{1};
        v6 << 0.6f << 0.02f << 0.1f << 0.2f << 0.2f << std::int32_t{77} << nState;
        CGLInputSection fresh;
        EXPECT_EQ(LoadRecord(fresh, v6.GetBuffer()), 0u);
        EXPECT_EQ(fresh.GetCurrentStateNumber(), nState == 3 ? 3 : 0);
        EXPECT_FLOAT_EQ(fresh.GetLiftUpMax(), 0.6f);
    }
    CArchive v14;
    StartRecord(v14, 14);
    CGLInputSection newer;
    EXPECT_THROW(LoadRecord(newer, v14.GetBuffer()), CArchiveException);
    CGLInputSection cut;
    std::vector<std::uint8_t> aShort(aBytes.begin(), aBytes.end() - 6);
    EXPECT_THROW(LoadRecord(cut, aShort), CArchiveException);
}

TEST(CGLInputSection, TypeDefaultsWriteMissingKeysFromTheElement)
{
    CTempProfile profile;
    CGLInputSection section;
    section.SetBarLength(2.5f);
    section.SetDoubleMode(1);
    section.ExchangeProfileDefaults(0); // a new file gets the whole section
    const std::string strText = profile.Read();
    EXPECT_NE(strText.find("[InputSection]"), std::string::npos);
    EXPECT_NE(strText.find("BarLength=2.500000"), std::string::npos);
    EXPECT_NE(strText.find("DoubleMode=TRUE"), std::string::npos);
    EXPECT_NE(strText.find("Form_2=1"), std::string::npos);
    CGLInputSection other;
    other.ExchangeProfileDefaults(0);
    EXPECT_FLOAT_EQ(other.GetBarLength(), 2.5f);
    EXPECT_EQ(other.GetDoubleMode(), 1);
}

namespace
{
class IOSectionDefaults : public CTypeDefaultsFileTest
{
};
} // namespace

// Both sections write their shared keys in one order; the input section starts with its double
// mode. A present key is read, an absent one filled in from the section after those present.
TEST_F(IOSectionDefaults, EachSectionWritesItsKeysInOrderAndReadsThePresentOnes)
{
    {
        CGLInputSection in;
        CGLOutputSection out;
        in.ExchangeProfileDefaults(0);  // a new file: the whole section
        out.ExchangeProfileDefaults(0); // every key absent: written from the section
    }
    const char* const aFresh[] = {
        "[InputSection]",       "DoubleMode=FALSE", "Length=1.300000",
        "Height=0.300000",      "Width=1.200000",   "BarLength=4.000000",
        "BarDiameter=0.100000", "Color_1_Red=153",  "Color_1_Green=204",
        "Color_1_Blue=127",     "Color_2_Red=102",  "Color_2_Green=102",
        "Color_2_Blue=229",     "Form_1=1",         "Form_2=1",
        "Arrow=TRUE",           "[OutputSection]",  "Length=1.300000",
        "Height=0.300000",      "Width=1.200000",   "BarLength=4.000000",
        "BarDiameter=0.100000", "Color_1_Red=204",  "Color_1_Green=153",
        "Color_1_Blue=76",      "Color_2_Red=102",  "Color_2_Green=102",
        "Color_2_Blue=229",     "Form_1=1",         "Form_2=1",
        "Arrow=TRUE",
    };
    EXPECT_EQ(JoinLines(FileLines()), JoinLines(aFresh));
    WriteFile("[InputSection]\r\n"
              "Arrow=FALSE\r\n"
              "BarDiameter=0.08\r\n"
              "Form_2=3\r\n"
              "Color_2_Green=255\r\n"
              "[OutputSection]\r\n"
              "BarLength=2.25\r\n"
              "Height=-1\r\n"
              "Form_1=2\r\n");
    CGLInputSection in;
    CGLOutputSection out;
    in.ExchangeProfileDefaults(0);
    out.ExchangeProfileDefaults(0);
    EXPECT_EQ(in.GetShowMark1(), 0);
    EXPECT_FLOAT_EQ(in.GetBarDiameter(), 0.08f);
    EXPECT_EQ(in.GetDeckForm(), 2);
    EXPECT_FLOAT_EQ(in.m_fColor2G, 1.0f);
    EXPECT_FLOAT_EQ(out.GetBarLength(), 2.25f);
    EXPECT_EQ(out.GetForm(), 1);
    const char* const aRead[] = {
        "[InputSection]",    "Arrow=FALSE",        "BarDiameter=0.08",     "Form_2=3",
        "Color_2_Green=255", "DoubleMode=FALSE",   "Length=1.300000",      "Height=0.300000",
        "Width=1.200000",    "BarLength=4.000000", "Color_1_Red=153",      "Color_1_Green=204",
        "Color_1_Blue=127",  "Color_2_Red=102",    "Color_2_Blue=229",     "Form_1=1",
        "[OutputSection]",   "BarLength=2.25",     "Height=0.300000",      "Form_1=2",
        "Length=1.300000",   "Width=1.200000",     "BarDiameter=0.100000", "Color_1_Red=204",
        "Color_1_Green=153", "Color_1_Blue=76",    "Color_2_Red=102",      "Color_2_Green=102",
        "Color_2_Blue=229",  "Form_2=1",           "Arrow=TRUE",
    };
    EXPECT_EQ(JoinLines(FileLines()), JoinLines(aRead));
    in.SetBarLength(1.75f);
    in.SetDeckForm(0);
    in.SetShowMark1(1);
    in.ExchangeProfileDefaults(1);
    out.SetBarDiameter(0.125f);
    out.ExchangeProfileDefaults(1);
    FlushProfileCache();
    const char* const aSaved[] = {
        "[InputSection]",    "Arrow=TRUE",         "BarDiameter=0.080000", "Form_2=1",
        "Color_2_Green=255", "DoubleMode=FALSE",   "Length=1.300000",      "Height=0.300000",
        "Width=1.200000",    "BarLength=1.750000", "Color_1_Red=153",      "Color_1_Green=204",
        "Color_1_Blue=127",  "Color_2_Red=102",    "Color_2_Blue=229",     "Form_1=1",
        "[OutputSection]",   "BarLength=2.250000", "Height=0.300000",      "Form_1=2",
        "Length=1.300000",   "Width=1.200000",     "BarDiameter=0.125000", "Color_1_Red=204",
        "Color_1_Green=153", "Color_1_Blue=76",    "Color_2_Red=102",      "Color_2_Green=102",
        "Color_2_Blue=229",  "Form_2=1",           "Arrow=TRUE",
    };
    EXPECT_EQ(JoinLines(FileLines()), JoinLines(aSaved));

    // A lift section writes its deck's height, while an absent key is filled in with the height
    // it answers, the lift's top included.
    CGLOutputSection lift;
    lift.SetAction(CInOutputSectionCommon::ACTION_LIFT);
    lift.SetLiftUpMax(0.5f);
    lift.ExchangeProfileDefaults(1);
    FlushProfileCache();
    EXPECT_EQ(FileLines().at(18), "Height=0.300000");
    WriteFile("[OutputSection]\r\nLength=1\r\n");
    lift.ExchangeProfileDefaults(0);
    FlushProfileCache();
    EXPECT_EQ(FileLines().at(2), "Height=0.800000");
}

TEST(CGLOutputSection, EachLoadFilesAJobRequestAndGoesOnlyWhenShorterThanTheRoom)
{
    COutputLine line;
    auto* pManager = line.model.Add(new CTestJobManager);
    AddNamedConnectionPair("JobRequestConnect1", line.pSection, pManager);
    line.pSection->SetCycleTime(0.3f);
    CTestLoad* pExact = line.model.AddLoad("EXACT", 1.0f);
    ASSERT_EQ(line.pSection->AddBox(pExact), 1);
    EXPECT_EQ(line.pSection->AddBox(line.model.AddLoad("MORE")), 0);
    ASSERT_EQ(pManager->m_Loads.size(), 1u);
    EXPECT_EQ(pManager->m_Loads[0], "EXACT");
    line.model.Step(10);
    EXPECT_TRUE(line.pSink->m_Arrived.empty()); // as long as the room: waits
    line.pSink->m_fRoom = 1.001f;
    line.model.Step();
    ASSERT_EQ(line.pSink->m_Arrived.size(), 1u);
    EXPECT_EQ(line.pSection->GetHeldObject1(), nullptr);

    CTestLoad* pShort = line.model.AddLoad("SHORT", 0.4f);
    ASSERT_EQ(line.pSection->AddBox(pShort), 1);
    EXPECT_EQ(pManager->m_Loads.size(), 2u);
    line.model.Step(2);
    EXPECT_EQ(line.pSink->m_Arrived.size(), 1u); // the cycle is not over
    line.model.Step(2);
    EXPECT_EQ(line.pSink->m_Arrived.size(), 2u);
}

// The job manager hears of each load from the section by the section's name and the load's
// name and batch; the request names no location.
TEST(CGLOutputSection, ItsJobRequestNamesTheSectionTheLoadAndItsBatchButNoLocation)
{
    COutputLine line;
    auto* pManager = line.model.Add(new CGLJobManager);
    pManager->m_strName = "JOB_MGR";
    AddNamedConnectionPair("JobRequestConnect1", line.pSection, pManager);
    auto* pLoad = line.model.Add(new CGLBox);
    pLoad->m_strName = "P1";
    pLoad->SetBatchID("B7");
    ASSERT_EQ(line.pSection->AddBox(pLoad), 1);
    ASSERT_EQ(pManager->GetJobQueue().size(), 1u);
    const CJobInfo& job = *pManager->GetJobQueue()[0];
    EXPECT_EQ(job.m_strRequesterName, "OUT");
    EXPECT_EQ(job.m_strLocation, "");
    EXPECT_EQ(job.m_nJobKind, 1);
    EXPECT_EQ(job.m_strLoadName, "P1");
    EXPECT_EQ(job.m_nPriority, 0);
    EXPECT_EQ(job.m_strJobRequestGroup, "");
    EXPECT_EQ(job.m_strBatchID, "B7");
}

// Each load's request goes to the manager connected when the load arrives: none before a
// connection is drawn, the new one after the connection is moved, none once that manager is
// deleted, and the first again once it is connected anew.
TEST(CGLOutputSection, EachLoadsJobRequestGoesToTheManagerConnectedWhenItArrives)
{
    COutputLine line;
    auto* pFirst = line.model.Add(new CTestJobManager);
    auto* pSecond = line.model.Add(new CTestJobManager);
    int nLoad = 0;
    auto arrive = [&]
    {
        CTestLoad* pLoad = line.model.AddLoad("L" + std::to_string(++nLoad), 0.4f);
        ASSERT_EQ(line.pSection->AddBox(pLoad), 1);
        line.model.Step(40);
        ASSERT_EQ(line.pSection->GetHeldObject1(), nullptr);
    };
    arrive();
    AddNamedConnectionPair("JobRequestConnect1", line.pSection, pFirst);
    arrive();
    RemoveNamedConnectionPair("JobRequestConnect1", line.pSection, pFirst);
    AddNamedConnectionPair("JobRequestConnect1", line.pSection, pSecond);
    arrive();
    EXPECT_EQ(pSecond->m_Loads, std::vector<std::string>{"L3"});
    line.model.m_doc.RemoveElement(pSecond, 1);
    arrive();
    AddNamedConnectionPair("JobRequestConnect1", line.pSection, pFirst);
    arrive();
    EXPECT_EQ(pFirst->m_Loads, (std::vector<std::string>{"L2", "L5"}));
    EXPECT_EQ(line.pSink->m_Arrived.size(), 5u);
}

namespace
{
// A document whose trace is read: it keeps every line it is given.
class CReadTraceDoc : public CQoremuDoc
{
public:
    bool IsTraceListening() const override { return true; }
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        m_Lines.push_back({strText, nSeverity, nKind, pElement});
    }
    struct SLine
    {
        std::string strText;
        int nSeverity, nKind;
        const CGLElement* pElement;
    };
    std::vector<SLine> m_Lines;
};
} // namespace

// A load the section takes is traced there as arrived, once, and stands at the section's origin
// as its held load; a load refused while one is held leaves no line.
TEST(CGLOutputSection, ALoadItTakesIsTracedAsArrivedAndStandsOnTheSection)
{
    CConveyerModelOf<CReadTraceDoc> model;
    auto* pSection =
        model.Add(new CGLOutputSection(2.0f, 0.5f, 1.0f, "OUT", 0, &model.m_doc, nullptr));
    CTestLoad* pLoad = model.AddLoad("P1");
    pLoad->SetLocalPosition(4.0f, 1.0f, 3.0f);
    pLoad->SetPlacedDevice(1);
    ASSERT_EQ(pSection->AddBox(pLoad), 1);
    EXPECT_EQ(pSection->AddBox(model.AddLoad("P2")), 0);
    ASSERT_EQ(model.m_doc.m_Lines.size(), 1u);
    const auto& line = model.m_doc.m_Lines[0];
    EXPECT_EQ(line.strText, "P1 arrived at here.");
    EXPECT_EQ(line.nSeverity, 0);
    EXPECT_EQ(line.nKind, 1);
    EXPECT_EQ(line.pElement, pSection);
    EXPECT_EQ(pSection->GetHeldObject1(), pLoad);
    EXPECT_EQ(pLoad->GetParentDevice(), pSection);
    EXPECT_EQ(pLoad->IsPlacedDevice(), 0);
    EXPECT_FLOAT_EQ(pLoad->GetLocalX(), 0.0f);
    EXPECT_FLOAT_EQ(pLoad->GetPositionZ(), 0.0f);
    EXPECT_FLOAT_EQ(pLoad->GetLocalY(), 0.0f);
}

// An input section traces each load it takes as arrived, in double mode too, and holds it at its
// origin, no longer placed in the world; a refused load leaves no line.
TEST(CGLInputSection, ALoadItTakesIsTracedAsArrivedAndStandsOnTheSection)
{
    for (const int bDouble : {0, 1})
    {
        SCOPED_TRACE(bDouble);
        CConveyerModelOf<CReadTraceDoc> model;
        auto* pSection =
            model.Add(new CGLInputSection(2.0f, 0.5f, 1.0f, "IN", 0, &model.m_doc, nullptr));
        pSection->SetDoubleMode(bDouble);
        CTestLoad* pLoad = model.AddLoad("P1");
        pLoad->SetLocalPosition(4.0f, 1.0f, 3.0f);
        pLoad->SetPlacedDevice(1);
        ASSERT_EQ(pSection->AddBox(pLoad), 1);
        EXPECT_EQ(pSection->AddBox(model.AddLoad("P2")), 0);
        ASSERT_EQ(model.m_doc.m_Lines.size(), 1u);
        const auto& line = model.m_doc.m_Lines[0];
        EXPECT_EQ(line.strText, "P1 arrived at here.");
        EXPECT_EQ(line.nSeverity, 0);
        EXPECT_EQ(line.nKind, 1);
        EXPECT_EQ(line.pElement, pSection);
        EXPECT_EQ(bDouble ? pSection->GetHeldObject2() : pSection->GetHeldObject1(), pLoad);
        EXPECT_EQ(pLoad->GetParentDevice(), pSection);
        EXPECT_EQ(pLoad->IsPlacedDevice(), 0);
        EXPECT_FLOAT_EQ(pLoad->GetLocalX(), 0.0f);
        EXPECT_FLOAT_EQ(pLoad->GetPositionZ(), 0.0f);
        EXPECT_FLOAT_EQ(pLoad->GetLocalY(), 0.0f);
    }
}

namespace
{
CMessage* NewSubscription(const std::string& strEvent)
{
    auto* p = new CMessage;
    p->SetCommand("SetReportEvent");
    p->SetOriginName("PARTNER");
    p->SetEventName(strEvent);
    p->AddIntReportCondition("ChildCount", ">=", 1);
    p->SetVariableParam("ChildCount");
    return p;
}
} // namespace

// An input section keeps only subscriptions to "ArrivedBox", "AddBoxToNextDevice" and
// "ConditionChange", and itself reports only "ConditionChange", from its step: at the first
// evaluation and at each change of the condition (ChildCount >= 1 over a load that arrives and
// is handed to the parent).
TEST(CGLInputSection, ReportsOnlyConditionChangesFromItsStep)
{
    struct
    {
        const char* pszEvent;
        std::size_t nReports;
    } const aCases[] = {
        {"ConditionChange", 3}, {"ConditionTrueChange", 0}, {"ConditionFalseChange", 0},
        {"ArrivedBox", 0},      {"AddBoxToNextDevice", 0},  {"SomethingElse", 0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszEvent);
        CInputLine line;
        line.pSection->SetCycleTime(0.2f);
        auto* pPartner = line.model.Add(new CTestPartner("PARTNER"));
        line.pSection->AddNeighbour("PARTNER", pPartner);
        line.pSection->ExecuteCommand(NewSubscription(c.pszEvent));
        line.model.Step(); // empty: false
        line.HeadHere();
        ASSERT_EQ(line.pSection->AddBox(line.model.AddLoad("P1")), 1);
        line.model.Step();  // true
        line.model.Step(2); // 0.3 s: handed over, false again
        ASSERT_EQ(line.pParent->m_Taken.size(), 1u);
        line.model.Step(2); // no change
        EXPECT_EQ(pPartner->m_Received.size(), c.nReports);
        for (CMessage* p : pPartner->m_Received)
        {
            EXPECT_EQ(p->GetCommand(), "ReportEvent");
            EXPECT_EQ(p->GetSenderName(), "IN");
        }
    }
}

// A bar section carries its load out to the rail's end (BarLength - Length), waits there the
// hand-over time (reached, not passed), hands the load to its parent and runs back to 0.
TEST(CGLInputSection, BarCarriesTheLoadOutHandsItOverAndComesBack)
{
    CInputLine line(2);
    line.pSection->SetCycleTime(0.2f);
    line.pSection->SetAnimationSpeed1(10.0f);
    line.pSection->SetAnimationSpeed2(10.0f);
    line.HeadHere();
    ASSERT_EQ(line.pSection->AddBox(line.model.AddLoad("P1")), 1);
    EXPECT_EQ(line.pSection->GetCurrentStateNumber(), CGLInputSection::STATE_OUT);
    line.model.Step(2);
    EXPECT_NEAR(line.pSection->GetLiftPosition(), 0.02f + 2.0f, 1e-4);
    line.model.Step(); // out at 4.0 - 1.3 after 0.068 s; 0.032 s of the hand-over time
    EXPECT_FLOAT_EQ(line.pSection->GetLiftPosition(), 2.7f);
    EXPECT_EQ(line.pSection->GetCurrentStateNumber(), CGLInputSection::STATE_HANDOVER);
    EXPECT_NEAR(line.pSection->GetElapsedTime(), 0.032f, 1e-4);
    line.model.Step(); // 0.132 s
    EXPECT_TRUE(line.pParent->m_Taken.empty());
    line.model.Step(); // the time is over after 0.068 s; back for the other 0.032 s
    ASSERT_EQ(line.pParent->m_Taken.size(), 1u);
    EXPECT_EQ(line.pSection->GetCurrentStateNumber(), CGLInputSection::STATE_BACK);
    EXPECT_NEAR(line.pSection->GetLiftPosition(), 2.7f - 0.32f, 1e-4);
    EXPECT_FLOAT_EQ(line.pSection->GetElapsedTime(), 0.0f);
    line.model.Step(3);
    EXPECT_FLOAT_EQ(line.pSection->GetLiftPosition(), 0.0f);
    EXPECT_EQ(line.pSection->GetCurrentStateNumber(), CGLInputSection::STATE_IDLE);
}

// The held loads by name: found in the second place first, taken out of the first place first,
// and offset along the deck as they are drawn; the plain take-out empties the first place first.
TEST(CGLInputSection, HeldLoadsAreFoundTakenAndPlacedByName)
{
    CInputLine line;
    line.pSection->SetDoubleMode(1);
    CTestLoad* pFirst = line.model.AddLoad("SAME", 0.6f);
    ASSERT_EQ(line.pSection->AddBox(pFirst), 1);
    line.model.Step(); // moves forward
    CTestLoad* pSecond = line.model.AddLoad("SAME", 0.8f);
    ASSERT_EQ(line.pSection->AddBox(pSecond), 1);
    ASSERT_EQ(line.pSection->GetHeldObject1(), pFirst);
    EXPECT_EQ(line.pSection->FindWorkByName("SAME"), pSecond);
    EXPECT_EQ(line.pSection->FindWorkByName("NONE"), nullptr);
    // Asked through the element base for one of its elements by name, it answers the same.
    CGLElement& asElement = *line.pSection;
    EXPECT_EQ(asElement.GetControlConnectText("SAME"), pSecond);
    EXPECT_EQ(asElement.GetControlConnectText("NONE"), nullptr);
    EXPECT_NEAR(line.pSection->GetLoadOffsetByName("SAME"), 0.3f + 0.1f, 1e-6);
    EXPECT_FLOAT_EQ(line.pSection->GetLoadOffsetByName("NONE"), 0.0f);
    CGLElement* pTaken = nullptr;
    ASSERT_TRUE(line.pSection->TakeOutLoadByName("SAME", &pTaken));
    EXPECT_EQ(pTaken, pFirst);
    EXPECT_NEAR(line.pSection->GetLoadOffsetByName("SAME"), -0.4f, 1e-6);
    EXPECT_FALSE(line.pSection->TakeOutLoadByName("NONE", &pTaken));
    line.pSection->SetDoubleMode(0);
    line.pSection->SetHeldObject1(pFirst);
    EXPECT_FLOAT_EQ(line.pSection->GetLoadOffsetByName("SAME"), 0.0f); // single mode: centre
    ASSERT_TRUE(line.pSection->TakeOutLoad(&pTaken));
    EXPECT_EQ(pTaken, pFirst);
    ASSERT_TRUE(line.pSection->TakeOutLoad(&pTaken));
    EXPECT_EQ(pTaken, pSecond);
    EXPECT_FALSE(line.pSection->TakeOutLoad(&pTaken));
}

// A run reset releases both held loads, lowers the lift to its lower end and stands the
// mechanism idle with no time waited.
TEST(CGLInputSection, ResetReleasesTheLoadsAndLowersTheLift)
{
    CInputLine line(1);
    line.pSection->SetDoubleMode(1);
    line.pSection->SetAnimationSpeed1(1.0f);
    ASSERT_EQ(line.pSection->AddBox(line.model.AddLoad("P1")), 1);
    line.model.Step(2);
    ASSERT_EQ(line.pSection->AddBox(line.model.AddLoad("P2")), 1);
    ASSERT_EQ(line.pSection->GetWorkCount(), 2);
    ASSERT_GT(line.pSection->GetLiftPosition(), 0.1f);
    EXPECT_EQ(line.pSection->ResetForRun(), 1);
    EXPECT_EQ(line.pSection->GetWorkCount(), 0);
    EXPECT_EQ(line.pSection->GetHeldObject2(), nullptr);
    EXPECT_FLOAT_EQ(line.pSection->GetLiftPosition(), 0.02f);
    EXPECT_EQ(line.pSection->GetCurrentStateNumber(), CGLInputSection::STATE_IDLE);
    EXPECT_FLOAT_EQ(line.pSection->GetElapsedTime(), 0.0f);
}

// A section beside an automatic warehouse sends its loads on with no destination of their own;
// one beside anything else keeps theirs.
TEST(CGLOutputSection, ALoadBesideAnAutomaticWarehouseLeavesWithAnUnknownDestination)
{
    for (const bool bWarehouse : {true, false})
    {
        COutputLine line;
        CGLElement* pNeighbour = bWarehouse
                                     ? static_cast<CGLElement*>(line.model.Add(new CTobrelAutoWH))
                                     : line.model.Add(new CGLElement);
        line.pSection->AddNeighbour("AWH", pNeighbour);
        CTestLoad* pLoad = line.model.AddLoad("P1");
        pLoad->SetDestination("DEST_7");
        ASSERT_EQ(line.pSection->AddBox(pLoad), 1);
        EXPECT_EQ(pLoad->GetDestination(), bWarehouse ? "UNKNOWN" : "DEST_7") << bWarehouse;
    }
}

TEST(CGLOutputSection, ASectionSavedHalfwayThroughItsCycleHandsOnAtTheSameStepWhenRead)
{
    COutputLine line;
    ASSERT_EQ(line.pSection->AddBox(line.model.AddLoad("P1")), 1);
    line.model.Step(7);
    ASSERT_GT(line.pSection->GetElapsedTime(), 0.5f);
    COutputLine copy;
    ASSERT_EQ(LoadRecord(*copy.pSection, StoreAlone(*line.pSection)), 0u);
    copy.pSection->SetNextDevice(copy.pSink);
    copy.pSection->SetDocument(&copy.model.m_doc);
    EXPECT_FLOAT_EQ(copy.pSection->GetElapsedTime(), line.pSection->GetElapsedTime());
    ASSERT_EQ(copy.pSection->AddBox(copy.model.AddLoad("P1")), 1);
    for (int i = 0; i < 30; ++i)
    {
        line.model.Step();
        copy.model.Step();
        ASSERT_EQ(copy.pSink->m_Arrived.size(), line.pSink->m_Arrived.size()) << "step " << i;
    }
    EXPECT_EQ(line.pSink->m_Arrived.size(), 1u);
}

// A section is saved as the format's version 10 record; only one whose held load has
// begun its wait adds the time waited (version 11). The version word comes right before the
// section's speed (2.0).
TEST(CGLOutputSection, SavedAsVersion10UnlessItsLoadHasBegunItsWait)
{
    COutputLine line;
    const std::vector<std::uint8_t> aRest = StoreAlone(*line.pSection);
    EXPECT_LT(VersionBeforeSpeed(aRest, 10), aRest.size());
    EXPECT_EQ(VersionBeforeSpeed(aRest, 11), aRest.size());
    CGLOutputSection rest;
    EXPECT_EQ(LoadRecord(rest, aRest), 0u);
    EXPECT_FLOAT_EQ(rest.GetElapsedTime(), 0.0f);

    ASSERT_EQ(line.pSection->AddBox(line.model.AddLoad("P1")), 1);
    line.model.Step(7);
    ASSERT_GT(line.pSection->GetElapsedTime(), 0.5f);
    const std::vector<std::uint8_t> aWaiting = StoreAlone(*line.pSection);
    EXPECT_LT(VersionBeforeSpeed(aWaiting, 11), aWaiting.size());
    CGLOutputSection waiting;
    EXPECT_EQ(LoadRecord(waiting, aWaiting), 0u);
    EXPECT_FLOAT_EQ(waiting.GetElapsedTime(), line.pSection->GetElapsedTime());
    // A record newer than the one that adds the wait is refused.
    CArchive v12;
    StartRecord(v12, 12);
    CGLOutputSection newer;
    EXPECT_THROW(LoadRecord(newer, v12.GetBuffer()), CArchiveException);
}

TEST(CGLOutputSection, WithoutANextElementItKeepsItsLoad)
{
    COutputLine line;
    line.pSection->SetNextDevice(nullptr);
    CTestLoad* pLoad = line.model.AddLoad("P1");
    ASSERT_EQ(line.pSection->AddBox(pLoad), 1);
    EXPECT_EQ(line.pSection->TransferStep(5.0f, 0, nullptr), 0);
    EXPECT_EQ(line.pSection->GetHeldObject1(), pLoad);
    EXPECT_EQ(line.pSection->IsOccupied(), 1);
}

// A next element that answers room but then refuses the load (a left/right merge offers an empty
// main inlet half its Length and the outlet, but takes only a load half of which is shorter than
// that inlet) leaves the load on the section, plain, lift or bar, until it is taken after all.
TEST(CGLOutputSection, ALoadTheNextElementRefusesAfterAllStaysOnTheSection)
{
    for (const int nAction : {0, 1, 2})
    {
        SCOPED_TRACE(nAction);
        COutputLine line(nAction);
        auto* pMerge = line.model.Add(new CGLLRMergeConveyer);
        pMerge->SetDocument(&line.model.m_doc);
        pMerge->GetDimensionOffset2(1, 7, 0.5f); // main inlet
        pMerge->GetDimensionOffset2(1, 8, 2.0f); // branch inlet
        line.pSection->SetNextDevice(pMerge);
        line.pSection->SetCycleTime(0.2f);
        CTestLoad* pLoad = line.model.AddLoad("L", 1.2f);
        ASSERT_EQ(line.pSection->AddBox(pLoad), 1);
        line.model.Step(400);
        ASSERT_GT(pMerge->GetFreeRoom(line.pSection, pLoad), 1.2f);
        EXPECT_EQ(line.pSection->GetHeldObject1(), pLoad);
        EXPECT_EQ(pLoad->GetParentDevice(), line.pSection);
        EXPECT_EQ(line.pSection->IsOccupied(), 1);
        EXPECT_EQ(pMerge->GetWorkCount(), 0);
        pMerge->GetDimensionOffset2(1, 7, 1.0f);
        line.model.Step(400);
        EXPECT_EQ(line.pSection->GetHeldObject1(), nullptr);
        EXPECT_EQ(pLoad->GetParentDevice(), pMerge);
        EXPECT_EQ(pMerge->GetWorkCount(), 1);
        EXPECT_EQ(line.pSection->IsOccupied(), 0) << "the mechanism is back at rest";
    }
}

// The run reset removes the loads an output section holds, except in the direct hand-over mode
// the one its depalletizing parent handed it: that load is the parent's.
TEST(CGLOutputSection, ResetKeepsTheLoadOfADepalletizingParentInTheDirectHandOverMode)
{
    struct CDepalletizer : CGLElement
    {
        bool IsDepalletizer() override { return true; }
    };
    struct
    {
        int nMode;   // the document's direct hand-over mode word
        bool bDepal; // the parent is a depalletizing station
        bool bLoadStays;
    } const aCases[] = {{1, true, true}, {0, true, false}, {1, false, false}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.nMode << " " << c.bDepal);
        COutputLine line;
        line.model.m_doc.GetRecord().m_nDocSetting = c.nMode;
        CGLElement* pParent =
            c.bDepal ? line.model.Add(new CDepalletizer) : line.model.Add(new CGLElement);
        line.pSection->m_pParentDevice = pParent;
        CTestLoad* pLoad = line.model.AddLoad("P1");
        ASSERT_EQ(line.pSection->AddBox(pLoad), 1);
        line.model.m_doc.OnSimulationReset();
        EXPECT_EQ(line.pSection->GetHeldObject1(), nullptr);
        EXPECT_EQ(line.model.m_doc.FindElementByName("P1") != nullptr, c.bLoadStays);
    }
}

TEST(CGLOutputSection, LiftRestsAtTheTopAndHasNoRoomWhileLowering)
{
    COutputLine line(1);
    line.pSection->SetAnimationSpeed2(1.0f);
    line.pSection->SetAnimationSpeed1(1.0f);
    line.pSection->SetCycleTime(0.1f);
    line.pSection->ResetForRun();
    EXPECT_FLOAT_EQ(line.pSection->GetLiftPosition(), 0.5f);
    EXPECT_FLOAT_EQ(line.pSection->GetHeight(), 0.8f);
    EXPECT_FLOAT_EQ(line.pSection->GetFreeRoom(nullptr, nullptr), 1.3f);
    CTestLoad* pLoad = line.model.AddLoad("P1", 0.4f);
    ASSERT_EQ(line.pSection->AddBox(pLoad), 1);
    EXPECT_EQ(line.pSection->GetCurrentStateNumber(), CGLOutputSection::STATE_LIFT_DOWN);
    EXPECT_FLOAT_EQ(line.pSection->GetFreeRoom(nullptr, nullptr), 0.0f);
    line.model.Step(5);
    EXPECT_EQ(line.pSection->GetCurrentStateNumber(), CGLOutputSection::STATE_LIFT_HANDOVER);
    EXPECT_FLOAT_EQ(line.pSection->GetFreeRoom(nullptr, nullptr), 0.0f);
    line.model.Step(2);
    ASSERT_EQ(line.pSink->m_Arrived.size(), 1u);
    line.model.Step(10);
    EXPECT_EQ(line.pSection->GetCurrentStateNumber(), CGLOutputSection::STATE_LIFT_IDLE);
    EXPECT_FLOAT_EQ(line.pSection->GetLiftPosition(), 0.5f);
}

// The bar rests at its start, carries a load out to its far end, hands it on there and comes back;
// an empty bar turns back at once.
TEST(CGLOutputSection, BarCarriesTheLoadOutHandsItOnAndComesBack)
{
    COutputLine line(CInOutputSectionCommon::ACTION_BAR);
    line.pSection->SetBarLength(2.3f); // the far end lies 1 m out
    line.pSection->SetAnimationSpeed1(1.0f);
    line.pSection->SetAnimationSpeed2(2.0f);
    line.pSection->SetCycleTime(0.35f);
    line.pSection->ResetForRun();
    EXPECT_EQ(line.pSection->GetCurrentStateNumber(), CGLOutputSection::STATE_BAR_IDLE);
    EXPECT_FLOAT_EQ(line.pSection->GetLiftPosition(), 0.0f);
    CTestLoad* pLoad = line.model.AddLoad("P1", 0.4f);
    ASSERT_EQ(line.pSection->AddBox(pLoad), 1);
    EXPECT_EQ(line.pSection->GetCurrentStateNumber(), CGLOutputSection::STATE_BAR_OUT);
    EXPECT_FLOAT_EQ(line.pSection->GetFreeRoom(nullptr, nullptr), 0.0f);
    line.model.Step(5);
    EXPECT_NEAR(line.pSection->GetLiftPosition(), 0.5f, 1e-4f);
    line.model.Step(6);
    EXPECT_EQ(line.pSection->GetCurrentStateNumber(), CGLOutputSection::STATE_BAR_HANDOVER);
    EXPECT_FLOAT_EQ(line.pSection->GetLiftPosition(), 1.0f);
    EXPECT_TRUE(line.pSink->m_Arrived.empty());
    line.model.Step(5);
    ASSERT_EQ(line.pSink->m_Arrived.size(), 1u);
    EXPECT_EQ(line.pSection->GetHeldObject1(), nullptr);
    line.model.Step(10);
    EXPECT_EQ(line.pSection->GetCurrentStateNumber(), CGLOutputSection::STATE_BAR_IDLE);
    EXPECT_FLOAT_EQ(line.pSection->GetLiftPosition(), 0.0f);
    EXPECT_FLOAT_EQ(line.pSection->GetFreeRoom(nullptr, nullptr), 1.3f);

    // A bar set going with nothing on it comes straight back.
    ASSERT_EQ(line.pSection->AddBox(line.model.AddLoad("P2", 0.4f)), 1);
    line.pSection->OnElementDeleted(line.pSection->GetHeldObject1());
    line.model.Step(3);
    EXPECT_EQ(line.pSection->GetCurrentStateNumber(), CGLOutputSection::STATE_BAR_IDLE);
    EXPECT_FLOAT_EQ(line.pSection->GetLiftPosition(), 0.0f);
    EXPECT_EQ(line.pSink->m_Arrived.size(), 1u);
}

// A load taken off the section (a worker's pick by bar code) while the mechanism waits at its
// hand-over point for a next element frees the section: the lift comes back up, the bar back to
// its start, and the section has room for the next load again.
TEST(CGLOutputSection, ALoadTakenDuringTheHandOverSendsTheMechanismBackToRest)
{
    struct Case
    {
        int nAction, nHandOver, nIdle;
        float fRest;
    };
    for (const Case& c :
         {Case{CInOutputSectionCommon::ACTION_LIFT, CGLOutputSection::STATE_LIFT_HANDOVER,
               CGLOutputSection::STATE_LIFT_IDLE, 0.5f},
          Case{CInOutputSectionCommon::ACTION_BAR, CGLOutputSection::STATE_BAR_HANDOVER,
               CGLOutputSection::STATE_BAR_IDLE, 0.0f}})
    {
        SCOPED_TRACE(c.nAction);
        COutputLine line(c.nAction);
        CGLOutputSection& s = *line.pSection;
        s.SetNextDevice(nullptr); // nothing takes the load on: it waits at the hand-over point
        s.SetLiftUpMax(0.5f);
        s.SetBarLength(2.3f);
        s.SetAnimationSpeed1(1.0f);
        s.SetAnimationSpeed2(1.0f);
        s.ResetForRun();
        CTestLoad* pLoad = line.model.AddLoad("P1", 0.4f);
        pLoad->SetBarCode("BC1");
        ASSERT_EQ(s.AddBox(pLoad), 1);
        line.model.Step(30);
        ASSERT_EQ(s.GetCurrentStateNumber(), c.nHandOver);
        CGLElement* pTaken = nullptr;
        ASSERT_EQ(s.FindWorkByBarCode(&pTaken, "BC1"), 1);
        EXPECT_EQ(pTaken, pLoad);
        line.model.Step(30);
        EXPECT_EQ(s.GetCurrentStateNumber(), c.nIdle);
        EXPECT_FLOAT_EQ(s.GetLiftPosition(), c.fRest);
        EXPECT_FLOAT_EQ(s.GetFreeRoom(nullptr, nullptr), 1.3f);
        EXPECT_EQ(s.IsOccupied(), 0);
    }
}

// A load taken off the section (a worker's pick by bar code) or deleted while it waited for room
// takes its waited time with it: the next load waits its own cycle time before it goes on.
TEST(CGLOutputSection, TheNextLoadAfterOneTakenOffWaitsItsOwnCycleTime)
{
    for (bool bDelete : {false, true})
    {
        SCOPED_TRACE(bDelete);
        COutputLine line;
        CGLOutputSection& s = *line.pSection;
        s.SetCycleTime(1.0f);
        CTestLoad* pLong = line.model.AddLoad("LONG", 1.2f); // longer than the sink's room
        pLong->SetBarCode("BL");
        ASSERT_EQ(s.AddBox(pLong), 1);
        line.model.Step(30); // waits three cycle times for room that never comes
        ASSERT_TRUE(line.pSink->m_Arrived.empty());
        if (bDelete)
            s.OnElementDeleted(pLong);
        else
        {
            CGLElement* pTaken = nullptr;
            ASSERT_EQ(s.FindWorkByBarCode(&pTaken, "BL"), 1);
        }
        EXPECT_FLOAT_EQ(s.GetElapsedTime(), 0.0f);
        ASSERT_EQ(s.AddBox(line.model.AddLoad("NEXT", 0.4f)), 1);
        line.model.Step(5);
        EXPECT_TRUE(line.pSink->m_Arrived.empty()) << "it waits its cycle time";
        line.model.Step(10);
        EXPECT_EQ(line.pSink->m_Arrived.size(), 1u);
    }
}

TEST(CGLOutputSection, RecordsReadAtEveryVersion)
{
    CGLOutputSection section;
    CTestSink neighbour("WH");
    section.SetAction(2);
    section.SetNextDestination("ND");
    section.SetGroupName("G");
    section.AddNeighbour("WH", &neighbour);
    const std::vector<std::uint8_t> aBytes = StoreRecord(section);
    CGLOutputSection copy;
    // The neighbour is an object in the record: a plain archive of a test element cannot make
    // it again, so the round trip is checked without it.
    section.RemoveNeighbour("WH");
    const std::vector<std::uint8_t> aPlain = StoreRecord(section);
    EXPECT_EQ(LoadRecord(copy, aPlain), 0u);
    EXPECT_EQ(copy.GetAction(), 2);
    EXPECT_EQ(copy.GetCurrentStateNumber(), section.GetCurrentStateNumber());
    EXPECT_EQ(copy.GetNextDestination(), "ND");
    EXPECT_EQ(StoreRecord(copy), aPlain);
    EXPECT_GT(aBytes.size(), aPlain.size());

    // Version 6 leaves the mechanism at its defaults; a stored state of 8 leaves the state.
    CArchive v6;
    StartRecord(v6, 6) << 2.0f << std::int32_t{0} << std::int32_t{0} << 0.0f << std::int32_t{1}
                       << std::string("X");
    v6.WriteCount(0);
    v6 << std::int32_t{0} << std::int32_t{5};
    CGLOutputSection old;
    EXPECT_EQ(LoadRecord(old, v6.GetBuffer()), 0u);
    EXPECT_EQ(old.GetAction(), 0);
    EXPECT_FLOAT_EQ(old.GetBarLength(), 4.0f);
    EXPECT_EQ(old.GetSectionValue1(), 5);
    EXPECT_EQ(old.GetLoadExpected(), 1);
    CArchive v7;
    StartRecord(v7, 7) << 2.0f << std::int32_t{0} << 0.0f << std::int32_t{0} << std::string();
    v7.WriteCount(0);
    v7 << std::int32_t{0} << std::int32_t{0};
    for (int i = 0; i < 7; ++i)
        v7 << 1.0f;
    v7 << std::int32_t{1} << std::int32_t{8};
    CGLOutputSection stale;
    EXPECT_EQ(LoadRecord(stale, v7.GetBuffer()), 0u);
    EXPECT_EQ(stale.GetAction(), 1);
    EXPECT_EQ(stale.GetCurrentStateNumber(), 0);
    // A neighbour count larger than the record is refused before anything is read.
    CArchive bad;
    StartRecord(bad, 4) << 2.0f << std::int32_t{0} << std::int32_t{0} << 0.0f << std::int32_t{0}
                        << std::string();
    bad.WriteCount(60000);
    CGLOutputSection refused;
    EXPECT_THROW(LoadRecord(refused, bad.GetBuffer()), CArchiveException);
}

TEST(CGLSorterOutputSection, PassesLoadsStraightToItsNextElement)
{
    COutputLine line;
    auto* pOutlet = line.model.Add(new CGLSorterOutputSection(1.0f, 0.0f, 2.0f, "CMPTCT_OUTPUT_1",
                                                              0, &line.model.m_doc, nullptr));
    EXPECT_FLOAT_EQ(pOutlet->m_fPositionY, 2.6f);
    EXPECT_FLOAT_EQ(pOutlet->GetLength(), 0.2f);
    EXPECT_FLOAT_EQ(pOutlet->GetSorterOffset(), 1.0f);
    CTestLoad* pLoad = line.model.AddLoad("P1");
    EXPECT_FLOAT_EQ(pOutlet->GetFreeRoom(nullptr, pLoad), 0.0f);
    EXPECT_EQ(pOutlet->AddBox(pLoad), 0);
    pOutlet->SetNextDevice(line.pSink);
    EXPECT_FLOAT_EQ(pOutlet->GetFreeRoom(nullptr, pLoad), 1.0f);
    EXPECT_EQ(pOutlet->AddBox(pLoad), 1);
    EXPECT_EQ(line.pSink->m_Arrived.size(), 1u);
    EXPECT_EQ(pOutlet->GetHeldObject1(), nullptr);

    // A walking figure heads for its centre point, a quarter of its length along and half its
    // width across.
    float x = 0.0f, h = 0.0f, y = 0.0f;
    pOutlet->GetLabelPosition(&x, &h, &y);
    EXPECT_NEAR(x, 1.05f, 1e-5f);
    EXPECT_NEAR(h, 0.0f, 1e-5f);
    EXPECT_NEAR(y, 2.7f, 1e-5f);

    const std::vector<std::uint8_t> aBytes = StoreRecord(*pOutlet);
    CGLSorterOutputSection copy;
    EXPECT_EQ(LoadRecord(copy, aBytes, true), 0u);
    EXPECT_FLOAT_EQ(copy.GetLength(), 0.2f);
}

// A section on a car track stands at the track's position for it: along the arc on a curved
// track, not its own X; on any other parent it stands at its own X.
TEST(CInOutputSectionCommon, TrackPositionIsWhereTheParentTrackHasIt)
{
    CConveyerModelOf<> model;
    auto* pCurve = model.Add(new CGLRightCurveCarTrackBase(0.0f, 0.0f, 0.0f, "R", 0, &model.m_doc));
    auto* pIn = model.Add(new CGLInputSection(0.0f, 0.0f, 0.0f, "IN", 0, &model.m_doc, pCurve));
    auto* pOut = model.Add(new CGLOutputSection(0.0f, 0.0f, 0.0f, "OUT", 0, &model.m_doc, pCurve));
    CTestSink other("OTHER");
    for (CInOutputSectionCommon* p :
         {static_cast<CInOutputSectionCommon*>(pIn), static_cast<CInOutputSectionCommon*>(pOut)})
    {
        SCOPED_TRACE(p->GetName());
        p->m_pParentDevice = pCurve;
        p->SetLocalX(1.4142136f);
        p->m_fPositionY = 0.5857864f;
        // A quarter of the way round a 2 m radius: pi / 2 along the track.
        EXPECT_NEAR(p->GetTrackPosition(), 1.5707963f, 1e-5f);
        p->m_pParentDevice = &other;
        EXPECT_FLOAT_EQ(p->GetTrackPosition(), 1.4142136f);
        p->m_pParentDevice = nullptr;
    }
}

// The points a feeder's link line, a walking figure or the conveyor connector reads: an input
// section answers its entry end at the deck top (the bar form's at the rail's far end), an output
// section its exit end; neither answers the other end by index, and an unknown mechanism none.
TEST(CInOutputSectionCommon, EndPointsAreTheDockingEndsInTheWorld)
{
    struct
    {
        bool bInput;
        int nAction;
        int bAnswers;
        float fEndX; // world X of the end answered; the section stands at X 5
    } const cases[] = {
        {true, 0, 1, 4.35f}, {true, 1, 1, 4.35f},  {true, 3, 1, 4.35f}, {true, 2, 1, 7.0f},
        {true, 5, 0, 0.0f},  {false, 0, 1, 5.65f}, {false, 2, 1, 3.0f}, {false, 5, 0, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.nAction) + (c.bInput ? " input" : " output"));
        std::unique_ptr<CInOutputSectionCommon> p;
        if (c.bInput)
            p = std::make_unique<CGLInputSection>();
        else
            p = std::make_unique<CGLOutputSection>();
        p->SetRotation(0.0f, 0.0f, 0.0f);
        p->SetPosition(5.0f, 0.0f, 2.0f);
        p->SetAction(c.nAction);
        float x = -1.0f, h = -1.0f, y = -1.0f;
        const int nAnswer =
            c.bInput ? p->GetEndPosition(0, &x, &h, &y) : p->GetPosition(0, &x, &h, &y);
        EXPECT_EQ(nAnswer, c.bAnswers);
        if (c.bAnswers)
        {
            EXPECT_NEAR(x, c.fEndX, 1e-5f);
            EXPECT_NEAR(h, 0.3f, 1e-5f);
            EXPECT_NEAR(y, 2.0f, 1e-5f);
            float bx = 0.0f, bh = 0.0f, by = 0.0f;
            if (c.bInput)
                p->GetBoxMin(&bx, &bh, &by);
            else
                p->GetBoxMax(&bx, &bh, &by);
            EXPECT_NEAR(bx, c.fEndX, 1e-5f);
        }
        EXPECT_EQ(c.bInput ? p->GetPosition(0, &x, &h, &y) : p->GetEndPosition(0, &x, &h, &y), 0);
        EXPECT_EQ(c.bInput ? p->GetEndPosition(1, &x, &h, &y) : p->GetPosition(1, &x, &h, &y), 0);
    }
}

// The three coordinates the view's focus reads for a held section are those of its exit end.
TEST(CInOutputSectionCommon, WorldCoordinatesAreThoseOfTheExitEnd)
{
    struct
    {
        int nAction;
        float fX; // the section stands at X 5, turned by 90 degrees for the last case
        float fY;
        float fTurn;
    } const cases[] = {
        {0, 5.65f, 2.0f, 0.0f},
        {2, 3.0f, 2.0f, 0.0f},
        {0, 5.0f, 2.0f - 0.65f, 90.0f}, // +x turns to -z
        {5, 5.0f, 2.0f, 0.0f},          // no end: the section's own place
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nAction);
        CGLOutputSection section;
        section.SetRotation(0.0f, c.fTurn, 0.0f);
        section.SetPosition(5.0f, 0.0f, 2.0f);
        section.SetAction(c.nAction);
        CGLElement& element = section;
        EXPECT_NEAR(element.GetWorldPositionX(), c.fX, 1e-5f);
        EXPECT_NEAR(element.GetWorldPositionZ(), c.nAction == 5 ? 0.0f : 0.3f, 1e-5f);
        EXPECT_NEAR(element.GetWorldPositionY(), c.fY, 1e-5f);
    }
}

// The property sheets of the four sections: each class's settings after the element's own list
// (less the third colour, and less the second one for the sorter's outlet), with their kinds;
// the standard page groups the sizes and puts the deck form after the form.
TEST(CGLInputSection, PropertyListsOfTheFourSectionKinds)
{
    using Named = std::vector<std::pair<std::string, std::string>>;
    const Named input = {{"ParentDeviceName", "text"},
                         {"DoubleMode", "bool"},
                         {"ProcessTimeLength", "time"},
                         {"DefDestination", "text"},
                         {"EmptyDestination", "text"},
                         {"NextDestination", "text"},
                         {"InputRotateFrom", "int"},
                         {"EnhancementForm", "int"},
                         {"Arrow", "bool"},
                         {"InputAction", "int"},
                         {"Speed", "speed"}};
    Named sorterInput = input;
    sorterInput.insert(sorterInput.end(), {{"InputMode", "int"}, {"InputAngle", "float"}});
    const Named output = {{"ParentDeviceName", "text"},
                          {"ProcessTimeLength", "time"},
                          {"NextDestination", "text"},
                          {"InputRotateFrom", "int"},
                          {"Arrow", "bool"}};
    // The outlet's Visible and Arrow take the places those names have in the lists already.
    const Named& sorterOutput = output;
    CGLInputSection in;
    CGLSorterInputSection sorterIn;
    CGLOutputSection out;
    CGLSorterOutputSection sorterOut(0.0f, 0.0f, 0.0f, "CMPTCT_OUTPUT_1", 0, nullptr, nullptr);
    struct Case
    {
        CGLElement* p;
        const Named& tail;
        bool bColor2;
        bool bDoubleMode; // last on the standard page
    };
    for (const Case& c :
         {Case{&in, input, true, true}, Case{&sorterIn, sorterInput, true, true},
          Case{&out, output, true, false}, Case{&sorterOut, sorterOutput, false, false}})
    {
        const std::string strClass = c.p->GetRuntimeClass()->m_lpszClassName;
        Named all;
        for (CGLElementParamProperty* p : GetClassProperties(c.p))
            all.emplace_back(p->GetName(), PropertyKindName(p));
        ASSERT_GE(all.size(), c.tail.size()) << strClass;
        EXPECT_EQ(Named(all.end() - static_cast<std::ptrdiff_t>(c.tail.size()), all.end()), c.tail)
            << strClass;
        auto has = [&all](const char* psz) {
            return std::any_of(all.begin(), all.end(),
                               [psz](const auto& n) { return n.first == psz; });
        };
        EXPECT_FALSE(has("Color3R") || has("Color3G") || has("Color3B")) << strClass;
        EXPECT_EQ(has("Color2R") && has("Color2G") && has("Color2B"), c.bColor2) << strClass;
        EXPECT_TRUE(has("Color1R") && has("Visible")) << strClass;
        EXPECT_EQ(std::count(all.begin(), all.end(), Named::value_type{"Arrow", "bool"}), 1)
            << strClass;

        CPropertyList page;
        c.p->GetStandardProperties(page);
        std::vector<std::string> names;
        for (CGLElementParamProperty* p : page)
            names.push_back(p->GetName());
        for (const char* psz : {"Color3", "Speed", "BarCode", "Layer"})
        {
            EXPECT_EQ(std::count(names.begin(), names.end(), psz), 0) << strClass << psz;
        }
        EXPECT_EQ(std::count(names.begin(), names.end(), "Dimention"), 1) << strClass;
        const int nForm = page.Find("Form");
        ASSERT_GE(nForm, 0) << strClass;
        EXPECT_EQ(page.Find("Form2"), nForm + 1) << strClass;
        std::vector<std::string> sizes;
        if (auto* pGroup =
                dynamic_cast<CGLElementParamPropertyGroup*>(page.GetAt(page.Find("Dimention"))))
            for (CGLElementParamProperty* p : pGroup->GetChildren())
                sizes.push_back(p->GetName());
        EXPECT_EQ(sizes, (std::vector<std::string>{"Length", "Height", "Width", "BarLength",
                                                   "BarDiameter"}))
            << strClass;
        ASSERT_GE(names.size(), 2u);
        if (c.bDoubleMode)
        {
            EXPECT_EQ(names[names.size() - 2], "Arrow") << strClass;
            EXPECT_EQ(names.back(), "DoubleMode") << strClass;
        }
        else
        {
            EXPECT_EQ(names.back(), "Arrow") << strClass;
        }
    }
}

// In the lift form the hand-over needs the time waited at the top to reach the cycle time (not
// to pass it, as in the plain form): the lift is up after one step (0.02 + 0.1 at 1 m/s), and
// with a cycle time of 0.2 the load goes at the second step of 0.1 s at the top.
TEST(CGLInputSection, TheLiftHandsOverOnceTheTimeAtTheTopReachesTheCycleTime)
{
    CInputLine line(1);
    line.pSection->SetCycleTime(0.2f);
    line.pSection->SetAnimationSpeed1(1.0f);
    line.pSection->SetLiftUpMax(0.02f + 0.1f);
    line.HeadHere();
    ASSERT_EQ(line.pSection->AddBox(line.model.AddLoad("P1")), 1);
    line.model.Step();
    ASSERT_EQ(line.pSection->GetCurrentStateNumber(), CGLInputSection::STATE_HANDOVER);
    ASSERT_FLOAT_EQ(line.pSection->GetElapsedTime(), 0.0f);
    line.model.Step(); // 0.1 s at the top
    EXPECT_TRUE(line.pParent->m_Taken.empty());
    line.model.Step(); // 0.2 s: the cycle time is reached
    EXPECT_EQ(line.pParent->m_Taken.size(), 1u);
}

// On a car track the load that rides towards the waiting car is placed in the world: on its
// first move it takes the section's and the track's turns about the vertical axis, once, however
// many steps it rides.
TEST(CGLInputSection, OnACarTrackTheRidingLoadTakesTheTurnsItStandsUnderOnce)
{
    CGLCarTrackBase track;
    track.m_fRotationZ = 30.0f;
    CGLCar car(0.0f, 0.0f, 0.0f, "CAR", 0, nullptr, &track);
    car.SetLocalX(2.5f);
    car.SetArrived(1);
    car.m_strDestination = "IN";
    track.m_WorkList.push_back(&car);
    CInputLine line(0, false);
    CGLInputSection& section = *line.pSection;
    section.m_pParentDevice = &track;
    section.SetCycleTime(1.0f);
    CTestLoad* pLoad = line.model.AddLoad("P1");
    pLoad->SetRotationZ(10.0f);
    ASSERT_EQ(section.AddBox(pLoad), 1);
    EXPECT_EQ(pLoad->IsPlacedDevice(), 0);
    line.model.Step(6);
    ASSERT_EQ(section.GetHeldObject1(), pLoad);
    EXPECT_FLOAT_EQ(pLoad->GetRotationZ(), 10.0f - 90.0f + 30.0f);
    EXPECT_EQ(pLoad->IsPlacedDevice(), 1);
    track.m_WorkList.clear();
}

// A lift section saved on its way up, or at the top partway through its hand-over time, goes on
// from there when read: the lift stands at the same height in the same state, and the copy hands
// its load over and comes down in the same steps as the section left running.
TEST(CGLInputSection, ALiftSavedMidwayGoesOnFromWhereItStood)
{
    for (const int nStepsBefore : {2, 6})
    {
        SCOPED_TRACE(nStepsBefore);
        CInputLine line(1);
        line.pSection->SetCycleTime(0.5f);
        line.pSection->SetAnimationSpeed1(1.0f);
        line.pSection->SetAnimationSpeed2(1.0f);
        line.pSection->SetLiftUpMax(0.45f);
        line.HeadHere();
        ASSERT_EQ(line.pSection->AddBox(line.model.AddLoad("P1")), 1);
        line.model.Step(nStepsBefore);
        CInputLine copy(1);
        ASSERT_EQ(LoadRecord(*copy.pSection, StoreAlone(*line.pSection)), 0u);
        copy.pSection->m_pParentDevice = copy.pParent;
        copy.pSection->SetDocument(&copy.model.m_doc);
        EXPECT_EQ(copy.pSection->GetCurrentStateNumber(), line.pSection->GetCurrentStateNumber());
        EXPECT_FLOAT_EQ(copy.pSection->GetLiftPosition(), line.pSection->GetLiftPosition());
        EXPECT_FLOAT_EQ(copy.pSection->GetElapsedTime(), line.pSection->GetElapsedTime());
        copy.pSection->SetHeldObject1(copy.model.AddLoad("P1")); // as the record's load comes back
        copy.pSection->GetHeldObject1()->SetParentLink(copy.pSection);
        copy.HeadHere();
        for (int i = 0; i < 20; ++i)
        {
            line.model.Step();
            copy.model.Step();
            ASSERT_EQ(copy.pParent->m_Taken.size(), line.pParent->m_Taken.size()) << "step " << i;
            ASSERT_EQ(copy.pSection->GetCurrentStateNumber(),
                      line.pSection->GetCurrentStateNumber())
                << "step " << i;
            ASSERT_NEAR(copy.pSection->GetLiftPosition(), line.pSection->GetLiftPosition(), 1e-5f)
                << "step " << i;
        }
        EXPECT_EQ(line.pParent->m_Taken.size(), 1u);
        EXPECT_EQ(line.pSection->GetCurrentStateNumber(), CGLInputSection::STATE_IDLE);
    }
}

// An output section saved partway through its mechanism's cycle (the lift on its way down or
// waiting at the bottom, the bar on its way out or waiting at its end) goes on from there when
// read: the copy stands in the same state at the same place and hands its load on and returns in
// the same steps as the section left running.
TEST(CGLOutputSection, AMechanismSavedMidwayGoesOnFromWhereItStood)
{
    for (const int nAction : {1, 2})
        for (const int nStepsBefore : {2, 6})
        {
            SCOPED_TRACE(::testing::Message() << "action " << nAction << ", " << nStepsBefore);
            COutputLine line(nAction);
            line.pSection->SetCycleTime(0.5f);
            line.pSection->SetAnimationSpeed1(nAction == 1 ? 1.0f : 10.0f);
            line.pSection->SetAnimationSpeed2(nAction == 1 ? 1.0f : 10.0f);
            line.pSection->ResetForRun();
            ASSERT_EQ(line.pSection->AddBox(line.model.AddLoad("P1", 0.4f)), 1);
            line.model.Step(nStepsBefore);
            ASSERT_EQ(line.pSection->GetHeldObject1() != nullptr, true);
            COutputLine copy(nAction);
            ASSERT_EQ(LoadRecord(*copy.pSection, StoreAlone(*line.pSection)), 0u);
            copy.pSection->SetNextDevice(copy.pSink);
            copy.pSection->SetDocument(&copy.model.m_doc);
            EXPECT_EQ(copy.pSection->GetCurrentStateNumber(),
                      line.pSection->GetCurrentStateNumber());
            EXPECT_FLOAT_EQ(copy.pSection->GetLiftPosition(), line.pSection->GetLiftPosition());
            EXPECT_FLOAT_EQ(copy.pSection->GetElapsedTime(), line.pSection->GetElapsedTime());
            CTestLoad* pBack = copy.model.AddLoad("P1", 0.4f); // as the record's load comes back
            copy.pSection->SetHeldObject1(pBack);
            pBack->SetParentLink(copy.pSection);
            for (int i = 0; i < 30; ++i)
            {
                line.model.Step();
                copy.model.Step();
                ASSERT_EQ(copy.pSink->m_Arrived.size(), line.pSink->m_Arrived.size())
                    << "step " << i;
                ASSERT_EQ(copy.pSection->GetCurrentStateNumber(),
                          line.pSection->GetCurrentStateNumber())
                    << "step " << i;
                ASSERT_NEAR(copy.pSection->GetLiftPosition(), line.pSection->GetLiftPosition(),
                            1e-5f)
                    << "step " << i;
            }
            EXPECT_EQ(line.pSink->m_Arrived.size(), 1u);
            EXPECT_EQ(line.pSection->GetCurrentStateNumber(),
                      nAction == 1 ? CGLOutputSection::STATE_LIFT_IDLE
                                   : CGLOutputSection::STATE_BAR_IDLE);
        }
}

// A sorter outlet that is switched off takes no load and has no room, even with a next element.
TEST(CGLSorterOutputSection, SwitchedOffItTakesNothingAndHasNoRoom)
{
    COutputLine line;
    auto* pOutlet = line.model.Add(new CGLSorterOutputSection(1.0f, 0.0f, 2.0f, "CMPTCT_OUTPUT_1",
                                                              0, &line.model.m_doc, nullptr));
    pOutlet->SetNextDevice(line.pSink);
    pOutlet->SetPower(0);
    CTestLoad* pLoad = line.model.AddLoad("P1");
    EXPECT_FLOAT_EQ(pOutlet->GetFreeRoom(nullptr, pLoad), 0.0f);
    EXPECT_EQ(pOutlet->AddBox(pLoad), 0);
    EXPECT_TRUE(line.pSink->m_Arrived.empty());
    pOutlet->SetPower(1);
    EXPECT_FLOAT_EQ(pOutlet->GetFreeRoom(nullptr, pLoad), 1.0f);
}
