#include "../../support/ModelFixtures.h"
#include "../../support/NameLists.h"
#include "../../support/OpenedModel.h"
#include "ConveyerTestKit.h"
#include "devices/conveyors/GLSectionConveyer.h"
#include "devices/conveyors/GLStopperDevice.h"
#include "devices/loads/Box.h"
#include "devices/loads/Oricon.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementUndoState.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// A section of a form as the placement command makes it: priority timer allocated.
CGLSectionConveyer* AddSection(CConveyerModel& model, int nForm)
{
    auto* p = model.Add(new CGLSectionConveyer);
    p->m_strName = "SECTION_" + std::to_string(p->m_nId);
    std::vector<std::string> names;
    p->GetCreatedNames(names);
    p->m_nForm = nForm; // as the Form property sets it
    p->OnParametersChanged();
    return p;
}

// A load standing on a feeder, as a load is when its holder offers it.
CTestLoad* LoadOn(CConveyerModel& model, CGLElement* pFeeder, const std::string& strName,
                  float fLength = 0.4f)
{
    CTestLoad* pLoad = model.AddLoad(strName, fLength);
    pLoad->m_pParentDevice = pFeeder;
    return pLoad;
}

// Offers a load as a feeder does: room query, then hand-over when there is room.
bool Offer(CGLSectionConveyer* pSection, CGLElement* pFeeder, CGLElement* pLoad)
{
    return pSection->GetFreeRoom(pFeeder, pLoad) > 0.0f && pSection->AddBox(pLoad) == 1;
}

// A load whose branch code, destination and barcode are set.
class CCodedLoad : public CTestLoad
{
public:
    explicit CCodedLoad(const std::string& strName) : CTestLoad(strName) {}
    std::string GetBranchCode() override { return m_strCode; }
    const std::string& GetDestination() override { return m_strDestination; }
    // Its flags are its branch code's, as a load's are.
    int IsMarkSet(int n) override
    {
        return n >= 0 && static_cast<std::size_t>(n) < m_strCode.size() &&
               m_strCode[static_cast<std::size_t>(n)] == '1';
    }
    bool AreMarksComplete(int, int) override { return m_strCode.find('1') == std::string::npos; }
    std::string m_strCode;
};
} // namespace

TEST(CGLSectionConveyer, FormsGiveConnectionCountsCodesAndEnds)
{
    struct Case
    {
        int nForm, nInlets, nOutlets, nCode, nOutMain, nOutBranch, nInSide1, nInSide2;
    };
    for (const Case& c : {Case{0, 1, 1, 14, 1, 3, 2, -1}, Case{1, 1, 1, 15, 2, 3, 1, -1},
                          Case{2, 1, 0, 10, 1, -1, 2, -1}, Case{3, 1, 0, 11, 1, -1, 3, -1},
                          Case{4, 1, 0, 12, 2, -1, 1, -1}, Case{5, 2, 0, 13, 1, -1, 2, 3},
                          Case{6, 0, 1, 7, 1, 3, -1, -1}, Case{7, 0, 1, 6, 1, 2, -1, -1},
                          Case{8, 0, 1, 8, 3, 2, -1, -1}})
    {
        CConveyerModel model;
        CGLSectionConveyer* p = AddSection(model, c.nForm);
        int nIn = -1, nOut = -1;
        EXPECT_TRUE(p->GetConnectionCounts(&nIn, &nOut));
        EXPECT_EQ(nIn, c.nInlets) << c.nForm;
        EXPECT_EQ(nOut, c.nOutlets) << c.nForm;
        EXPECT_EQ(p->GetShapeKind(), c.nCode) << c.nForm;
        EXPECT_EQ(p->GetOutputEnd(0), c.nOutMain) << c.nForm;
        EXPECT_EQ(p->GetOutputEnd(1), c.nOutBranch) << c.nForm;
        EXPECT_EQ(p->GetInputEnd(0), 0) << c.nForm;
        EXPECT_EQ(p->GetInputEnd(1), c.nInSide1) << c.nForm;
        EXPECT_EQ(p->GetInputEnd(2), c.nInSide2) << c.nForm;
    }
    // The ends in the local frame, and the world point of form 8's main exit (-Z).
    CConveyerModel model;
    CGLSectionConveyer* p = AddSection(model, 8);
    p->m_fLength = 2.0f;
    float x = 0, z = 0, t = 0;
    ASSERT_TRUE(p->GetEndFrame(3, x, z, t));
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_FLOAT_EQ(z, -1.0f);
    EXPECT_FLOAT_EQ(t, 90.0f);
    EXPECT_FALSE(p->GetEndFrame(4, x, z, t));
    // Its exit frames by kind, as the view asks them to line up what it joins: the main exit is
    // the -Z end (heading +90), the branch exit the +Z end (heading -90); no second branch.
    for (const auto& [nKind, fZ, fTurn] :
         {std::tuple{0, -1.0f, 90.0f}, std::tuple{1, 1.0f, -90.0f}})
    {
        float fx = 9, fh = 9, fy = 9, afTurn[4] = {9, 9, 9, 9};
        ASSERT_EQ(p->GetOutletGeometryOfKind(nKind, &fx, &fh, &fy, afTurn), 1) << nKind;
        EXPECT_FLOAT_EQ(fx, 0.0f);
        EXPECT_FLOAT_EQ(fh, p->m_fHeight);
        EXPECT_FLOAT_EQ(fy, fZ);
        EXPECT_FLOAT_EQ(afTurn[2], fTurn);
        EXPECT_FLOAT_EQ(afTurn[0] + afTurn[1] + afTurn[3], 0.0f);
    }
    EXPECT_EQ(p->GetOutletGeometryOfKind(2, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(p->GetInletGeometryOfKind(1, nullptr, nullptr, nullptr, nullptr), 0);
    p->SetPosition(5.0f, 0.0f, 7.0f);
    float wx = 0, wz = 0, wy = 0;
    ASSERT_EQ(p->GetPosition(0, &wx, &wz, &wy), 1);
    EXPECT_NEAR(wx, 5.0f, 1e-5f);
    EXPECT_NEAR(wy, 6.0f, 1e-5f);
    EXPECT_NEAR(wz, p->m_fHeight, 1e-5f);
    EXPECT_EQ(p->GetPosition(1, &wx, &wz, &wy), 1);
    EXPECT_EQ(p->GetLastPointKind(), 1);
}

TEST(CGLSectionConveyer, TheOutputPointTowardANeighbourIsTheExitLeadingToIt)
{
    // A worker or crane that takes a load asks the element it takes it from for the point
    // facing it: a form-0 section answers its branch exit (-Z side) to its branch-next element
    // and its main exit (front end) to any other.
    CConveyerModel model;
    CGLSectionConveyer* p = AddSection(model, 0);
    auto* pMain = model.Add(new CTestSink("MAIN"));
    auto* pBranch = model.Add(new CTestSink("BRANCH"));
    p->m_pNextDevice = pMain;
    p->m_pBranchNextDevice = pBranch;
    p->m_fLength = 2.0f;
    p->SetPosition(5.0f, 0.0f, 7.0f);
    struct Case
    {
        CGLElement* pToward;
        float fX, fY;
        int nKind;
    };
    for (const Case& c :
         {Case{pBranch, 5.0f, 6.0f, 1}, Case{pMain, 6.0f, 7.0f, 0}, Case{nullptr, 6.0f, 7.0f, 0}})
    {
        float x = 0, z = 0, y = 0;
        static_cast<CGLElement*>(p)->GetEndFacing(c.pToward, &x, &z, &y);
        EXPECT_NEAR(x, c.fX, 1e-5f) << c.nKind;
        EXPECT_NEAR(y, c.fY, 1e-5f) << c.nKind;
        EXPECT_NEAR(z, p->m_fHeight, 1e-5f) << c.nKind;
        EXPECT_EQ(p->GetLastPointKind(), c.nKind);
    }
}

// Grouped with another element a section is drawn in the group's frame, and so are its connection
// points: its exits stay where they are seen when the group forms and follow the group's turn.
TEST(CGLSectionConveyer, AGroupedSectionsPointsAreWhereTheGroupShowsThem)
{
    CQoremuDoc doc;
    doc.SetFixedPlacePoint(true, 5.0, 0.0, 7.0);
    auto* p = dynamic_cast<CGLSectionConveyer*>(
        doc.PlaceElementOfClass("CGLSectionConveyer", "SECTION_CONVEYER_"));
    ASSERT_NE(p, nullptr);
    p->SetLength(2.0f);
    doc.SetFixedPlacePoint(true, 9.0, 0.0, 7.0);
    CGLElement* pOther = doc.PlaceElementOfClass("CGLPartSink", "PART_SINK_");
    ASSERT_NE(pOther, nullptr);
    doc.ClearSelection();
    doc.SelectElement(p);
    doc.SelectElement(pOther);
    doc.OnGroup();
    ASSERT_TRUE(p->IsAttached());
    CGLElement* pGroup = p->GetAttachedTo();
    ASSERT_NE(pGroup, nullptr);
    const float H = p->m_fHeight;
    struct Case
    {
        float fTurn;
        float fOutX, fOutY;   // the main exit (front end)
        float fSideX, fSideY; // side inlet 1 (+Z end)
    };
    for (const Case& c : {Case{0.0f, 6.0f, 7.0f, 5.0f, 8.0f}, Case{90.0f, 5.0f, 6.0f, 6.0f, 7.0f}})
    {
        SCOPED_TRACE(c.fTurn);
        pGroup->SetRotationZ(c.fTurn);
        float x = 0, z = 0, y = 0;
        ASSERT_EQ(p->GetPosition(0, &x, &z, &y), 1);
        EXPECT_NEAR(x, c.fOutX, 1e-5f);
        EXPECT_NEAR(y, c.fOutY, 1e-5f);
        EXPECT_NEAR(z, H, 1e-5f);
        ASSERT_EQ(p->GetEndPosition(1, &x, &z, &y), 1);
        EXPECT_NEAR(x, c.fSideX, 1e-5f);
        EXPECT_NEAR(y, c.fSideY, 1e-5f);
        EXPECT_NEAR(p->GetPlacedPositionX(), c.fOutX, 1e-5f);
        EXPECT_NEAR(p->GetPlacedPositionY(), c.fOutY, 1e-5f);
    }
    doc.CloseDocument();
}

// Where loads enter and leave, as robots, the job managers' nearest rules and the line builder
// ask it, is at the section's ends: the input point is the main inlet's end, the output point
// and its three coordinates the main exit's, and the links' input of a kind is that inlet's end
// (0 for an inlet the form lacks), in a form whose exit is on a side as in a straight one.
TEST(CGLSectionConveyer, LoadsEnterAndLeaveAtTheEndsOfItsMainInletAndExit)
{
    struct Case
    {
        int nForm;
        float fOutX, fOutY;   // the main exit's end, the section 2.0 long at (5, 7)
        float fSideX, fSideY; // side inlet 1's end
    };
    for (const Case& c : {Case{0, 6.0f, 7.0f, 5.0f, 8.0f}, Case{1, 5.0f, 8.0f, 6.0f, 7.0f}})
    {
        SCOPED_TRACE(c.nForm);
        CConveyerModel model;
        CGLSectionConveyer* p = AddSection(model, c.nForm);
        p->m_fLength = 2.0f;
        p->SetPosition(5.0f, 0.0f, 7.0f);
        CGLElement* e = p;
        float x = 0, z = 0, y = 0;
        e->GetBoxMin(&x, &z, &y);
        EXPECT_NEAR(x, 4.0f, 1e-5f);
        EXPECT_NEAR(y, 7.0f, 1e-5f);
        EXPECT_NEAR(z, p->m_fHeight, 1e-5f);
        e->GetBoxMax(&x, &z, &y);
        EXPECT_NEAR(x, c.fOutX, 1e-5f);
        EXPECT_NEAR(y, c.fOutY, 1e-5f);
        EXPECT_NEAR(z, p->m_fHeight, 1e-5f);
        EXPECT_NEAR(e->GetPlacedPositionX(), c.fOutX, 1e-5f);
        EXPECT_NEAR(e->GetPlacedPositionY(), c.fOutY, 1e-5f);
        EXPECT_NEAR(e->GetPlacedPositionZ(), p->m_fHeight, 1e-5f);
        ASSERT_EQ(e->GetEndPosition(1, &x, &z, &y), 1);
        EXPECT_NEAR(x, c.fSideX, 1e-5f);
        EXPECT_NEAR(y, c.fSideY, 1e-5f);
        EXPECT_EQ(p->GetLastPointKind(), 1);
        EXPECT_EQ(e->GetEndPosition(2, &x, &z, &y), 0);
        EXPECT_EQ(p->GetLastPointKind(), 2);
    }
}

// The kind of the connection point asked last is kept, and saved with the section, for every
// point kind, also one the form has no point of; such a point answers 0.
TEST(CGLSectionConveyer, TheKindOfThePointAskedLastIsKeptForEveryKind)
{
    CConveyerModel model;
    CGLSectionConveyer* p = AddSection(model, 2); // a merge form: no branch exit, one side inlet
    CGLElement* e = p;
    float x = 0, z = 0, y = 0;
    struct Ask
    {
        bool bInput;
        int nKind, nAnswer, nKept;
    };
    for (const Ask& a :
         {Ask{false, 1, 0, 1}, Ask{false, 0, 1, 0}, Ask{true, 2, 0, 2}, Ask{true, 1, 1, 1},
          Ask{false, 2, 0, 2}, Ask{false, 7, 0, 2}, Ask{true, -1, 0, 2}})
    {
        SCOPED_TRACE(std::to_string(a.bInput) + " " + std::to_string(a.nKind));
        const int nAnswer =
            a.bInput ? e->GetInletEnd(a.nKind, &x, &z, &y) : e->GetPosition(a.nKind, &x, &z, &y);
        EXPECT_EQ(nAnswer, a.nAnswer);
        EXPECT_EQ(p->GetLastPointKind(), a.nKept);
    }
    CArchive out;
    out.WriteObject(p);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pBack(in.ReadObject(RUNTIME_CLASS(CGLSectionConveyer)));
    auto* pSection = dynamic_cast<CGLSectionConveyer*>(pBack.get());
    ASSERT_NE(pSection, nullptr);
    EXPECT_EQ(pSection->GetLastPointKind(), 2);
}

TEST(CGLSectionConveyer, ValidationNormalisesLengthAndUnlinksWhatTheFormLacks)
{
    CConveyerModel model;
    CGLSectionConveyer* p = AddSection(model, 5);
    auto* pPlus = model.Add(new CTestSink("PLUS"));
    auto* pMinus = model.Add(new CTestSink("MINUS"));
    auto* pBranch = model.Add(new CTestSink("BRANCH"));
    ASSERT_TRUE(ConnectElementsSimple(pPlus, p, 0, 1));
    ASSERT_TRUE(ConnectElementsSimple(pMinus, p, 0, 2));
    EXPECT_EQ(p->IsInputOf(pPlus), 1);
    EXPECT_EQ(p->IsInputOf(pMinus), 2);
    p->m_pBranchNextDevice = pBranch;
    p->m_fWidth = 0.6f;
    p->m_fLength = 0.5f;
    p->m_nForm = 2;
    p->m_nExitSide = 3;
    p->m_nBranchBitEntry[0] = 5;
    p->m_nBranchBitEntry[1] = 0;
    p->OnParametersChanged();
    EXPECT_FLOAT_EQ(p->m_fLength, 0.6f);
    EXPECT_EQ(pMinus->m_pNextDevice, nullptr);
    EXPECT_TRUE(p->GetSideInlets(2).empty());
    EXPECT_EQ(pPlus->m_pNextDevice, p);
    EXPECT_EQ(p->m_pBranchNextDevice, nullptr);
    EXPECT_EQ(p->m_nExitSide, 1);
    EXPECT_EQ(p->m_nBranchBit[0], 4);
    EXPECT_EQ(p->m_nBranchBit[1], 98);
    int nIn = 0, nOut = 0;
    p->GetConnectionCounts(&nIn, &nOut);
    EXPECT_EQ(nIn, 1);
    EXPECT_EQ(nOut, 0);
    // A link set as the main inlet leaves the side lists.
    p->SetPreviousDevice(pPlus);
    EXPECT_EQ(p->IsInputOf(pPlus), 0);

    // An entry code (as a record holds it) that the form has no inlet for becomes the back end.
    struct Entry
    {
        int nForm, nEntry, nKept;
    };
    for (const Entry& e : {Entry{5, 1, 0}, Entry{5, 2, 2}, Entry{5, 3, 3}, Entry{5, 4, 0},
                           Entry{3, 2, 0}, Entry{3, 3, 3}, Entry{4, 1, 1}, Entry{6, 2, 0}})
    {
        p->m_nForm = e.nForm;
        p->m_nEntrySide = e.nEntry;
        p->OnParametersChanged();
        EXPECT_EQ(p->m_nEntrySide, e.nKept) << e.nForm << " " << e.nEntry;
    }
}

// A Form written through the section's "Form" property (as a batch device's expression writes
// it during a run) is the one the section runs, not only the one it draws: its connection counts
// and its form's transport follow at once.
TEST(CGLSectionConveyer, AFormWrittenThroughItsPropertyIsTheFormThatRuns)
{
    struct Case
    {
        int nForm, nInlets, nBranches;
    };
    for (const Case& c : {Case{6, 0, 1}, Case{5, 2, 0}, Case{1, 1, 1}, Case{9, 2, 0}})
    {
        SCOPED_TRACE(c.nForm);
        CConveyerModel model;
        CGLSectionConveyer* p = AddSection(model, 0);
        if (c.nForm == 9) // a form outside 0..8 leaves the one before in use
        {
            p->m_nForm = 5;
            p->OnParametersChanged();
        }
        CGLElementParamProperty* pForm = FindPropertyByName(p, "Form");
        ASSERT_NE(pForm, nullptr);
        ASSERT_TRUE(pForm->SetNumber(p, c.nForm));
        EXPECT_EQ(p->m_nForm, c.nForm);
        int nIn = -1, nOut = -1;
        p->GetConnectionCounts(&nIn, &nOut);
        EXPECT_EQ(nIn, c.nInlets);
        EXPECT_EQ(nOut, c.nBranches);
        EXPECT_EQ(p->GetFormObject().GetForm(), c.nForm == 9 ? 5 : c.nForm);
    }
}

TEST(CGLSectionConveyer, ExitRules)
{
    struct Case
    {
        int nMode;
        std::string strCode, strDestination, strDestRule;
        int nDestMode;
        int nExit;
    };
    // Default exit 1 unless a rule decides; the branch is 3.
    for (const Case& c :
         {Case{1, "000", "", "", 0, 1}, Case{1, "010", "", "", 0, 1}, Case{2, "000", "", "", 0, 3},
          Case{0, std::string(98, '1'), "", "", 0, 1}, Case{0, "", "AB", "A.*", 1, 1},
          Case{0, "", "AB", "A.*", 0, 1}, Case{0, "", "A.*", "A.*", 0, 1}})
    {
        CConveyerModel model;
        CGLSectionConveyer* p = AddSection(model, 0);
        p->m_nBranchMode = c.nMode;
        p->m_strDestRule[1] = c.strDestRule; // the rule that chooses the branch
        p->m_nDestRuleMode[1] = c.nDestMode;
        auto* pLoad = model.Add(new CCodedLoad("L"));
        pLoad->m_strCode = c.strCode;
        pLoad->m_strDestination = c.strDestination;
        const bool bBranchRule =
            !c.strDestRule.empty() &&
            (c.nDestMode ? c.strDestination.rfind("A", 0) == 0 : c.strDestination == c.strDestRule);
        EXPECT_EQ(p->ChooseExit(pLoad), bBranchRule ? 3 : c.nExit)
            << c.nMode << " " << c.strCode << " " << c.strDestination;
    }
    // Branch mode 1 with a set bit goes to the default exit; bit positions are honoured.
    CConveyerModel model;
    CGLSectionConveyer* p = AddSection(model, 0);
    auto* pLoad = model.Add(new CCodedLoad("L"));
    pLoad->m_strCode = "010";
    p->m_nBranchMode = 1;
    p->m_nDefaultExit = 3;
    EXPECT_EQ(p->ChooseExit(pLoad), 3);
    p->m_nBranchMode = 0;
    p->m_nDefaultExit = 1;
    p->m_nBranchBit[1] = 1;
    EXPECT_EQ(p->ChooseExit(pLoad), 3);
    p->m_nBranchBit[0] = 1;
    EXPECT_EQ(p->ChooseExit(pLoad), 1);
    // Form 1's main exit is the +Z side, and barcodes decide after destinations.
    CGLSectionConveyer* p1 = AddSection(model, 1);
    auto* pBar = model.Add(new CCodedLoad("M"));
    p1->m_nDefaultExit = 3;
    p1->m_strBarcodeRule[0] = "BC_M";
    EXPECT_EQ(p1->ChooseExitForm1(pBar), 2);
    p1->m_strBarcodeRule[0] = "[";
    p1->m_nBarcodeRuleMode[0] = 1; // an invalid pattern matches nothing
    EXPECT_EQ(p1->ChooseExitForm1(pBar), 3);
    // A cleared barcode rule is still a rule: in mode 0 a load without a barcode meets it, in
    // mode 1 nothing does.
    pBar->m_strBarCode.clear();
    p1->m_strBarcodeRule[0].clear();
    for (int nMode : {0, 1})
    {
        p1->m_nBarcodeRuleMode[0] = nMode;
        EXPECT_EQ(p1->ChooseExitForm1(pBar), nMode == 0 ? 2 : 3) << nMode;
    }
}

// The rules' default flag position is 98: a branch code of 98 characters, all "1", meets
// neither rule, so the load takes the default exit; one character more and the first rule sends
// it to the main exit.
TEST(CGLSectionConveyer, TheDefaultRuleFlagIsTheNinetyNinthCharacter)
{
    for (auto [nLength, nExit] : {std::pair{98, 3}, {99, 1}})
    {
        CConveyerModel model;
        CGLSectionConveyer* p = AddSection(model, 0);
        p->m_nDefaultExit = 3;
        auto* pFeeder = model.Add(new CTestSink("FEEDER"));
        p->m_pNextDevice = model.Add(new CTestSink("MAIN"));
        p->m_pBranchNextDevice = model.Add(new CTestSink("BRANCH"));
        auto* pLoad = model.Add(new CGLBox);
        pLoad->m_strName = "L";
        pLoad->SetLength(0.4f);
        pLoad->SetBranchCode(std::string(static_cast<std::size_t>(nLength), '1'));
        pLoad->m_pParentDevice = pFeeder;
        ASSERT_TRUE(Offer(p, pFeeder, pLoad)) << nLength;
        EXPECT_EQ(p->m_nExitSide, nExit) << nLength;
    }
}

// A container asks its own branch flags: its flags are clear when its second code is set and
// holds no "1", so a section that sends clear loads to its main exit sends it there, and its
// first rule's flag position is read from the container's code.
TEST(CGLSectionConveyer, AContainerLeavesByTheExitItsOwnBranchFlagsGive)
{
    struct Case
    {
        int nMode, nRuleBit;
        std::string strCode, strSecond;
        bool bMain;
    };
    for (const Case& c : {Case{1, 98, "010", "000", true}, Case{1, 98, "010", "", false},
                          Case{2, 98, "010", "000", false}, Case{0, 1, "010", "000", true},
                          Case{0, 2, "010", "000", false}})
    {
        SCOPED_TRACE(::testing::Message() << c.nMode << " " << c.strCode << " " << c.strSecond);
        CConveyerModel model(0.1);
        CGLSectionConveyer* p = AddSection(model, 0);
        p->m_nBranchMode = c.nMode;
        p->m_nBranchBit[0] = c.nRuleBit;
        p->m_nDefaultExit = 3;
        auto* pFeeder = model.Add(new CTestSink("FEEDER"));
        auto* pMain = model.Add(new CTestSink("MAIN"));
        auto* pBranch = model.Add(new CTestSink("BRANCH"));
        ConnectElementsSimple(p, pMain, 0, 0);
        ConnectElementsSimple(p, pBranch, 1, 0);
        auto* pBox = model.Add(new CGLOricon);
        pBox->m_strName = "O";
        pBox->SetLength(0.4f);
        pBox->SetBranchCode(c.strCode);
        pBox->SetSecondBranchCode(c.strSecond);
        pBox->m_pParentDevice = pFeeder;
        ASSERT_TRUE(Offer(p, pFeeder, pBox));
        model.Step(20);
        EXPECT_EQ(pMain->m_Arrived.size(), c.bMain ? 1u : 0u);
        EXPECT_EQ(pBranch->m_Arrived.size(), c.bMain ? 0u : 1u);
    }
}

TEST(CGLSectionConveyer, RoomFollowsTheOutletByForm)
{
    // A load exactly as long as the room behind the exit: form 0 takes it, the others do not.
    for (int nForm : {0, 1, 6, 7, 8})
    {
        CConveyerModel model;
        CGLSectionConveyer* p = AddSection(model, nForm);
        auto* pFeeder = model.Add(new CTestSink("FEEDER"));
        auto* pMain = model.Add(new CTestSink("MAIN", 0.4f));
        p->m_pNextDevice = pMain;
        CTestLoad* pLoad = LoadOn(model, pFeeder, "L", 0.4f);
        EXPECT_FLOAT_EQ(p->GetFreeRoom(pFeeder, pLoad), nForm == 0 ? p->m_fLength : 0.0f) << nForm;
        EXPECT_EQ(p->GetRequesters().size(), 1u);
        pMain->m_fRoom = 0.41f;
        EXPECT_FLOAT_EQ(p->GetFreeRoom(pFeeder, pLoad), p->m_fLength) << nForm;
        EXPECT_FLOAT_EQ(p->GetFreeRoom(nullptr, pLoad), 0.0f);
        CElementList visited;
        EXPECT_FLOAT_EQ(p->GetFreeRoomAhead(pFeeder, pLoad, 0.0f, visited), p->m_fLength / 2.0f);
    }
}

TEST(CGLSectionConveyer, ALoadTravelsThroughTheCentreAndLeavesByItsExit)
{
    CConveyerModel model(0.1);
    CGLSectionConveyer* p = AddSection(model, 0);
    p->m_bBranchRotation = 1;
    auto* pFeeder = model.Add(new CTestSink("FEEDER"));
    auto* pSide = model.Add(new CTestSink("SIDE"));
    auto* pMain = model.Add(new CTestSink("MAIN"));
    auto* pBranch = model.Add(new CTestSink("BRANCH"));
    ASSERT_TRUE(ConnectElementsSimple(pSide, p, 0, 1));
    ConnectElementsSimple(p, pMain, 0, 0);
    ConnectElementsSimple(p, pBranch, 1, 0);
    // From the back to the branch (default exit 3): turned -90 at the centre.
    p->m_nDefaultExit = 3;
    CTestLoad* pA = LoadOn(model, pFeeder, "A");
    ASSERT_TRUE(Offer(p, pFeeder, pA));
    EXPECT_EQ(p->m_nEntrySide, 0);
    EXPECT_EQ(p->m_nExitSide, 3);
    EXPECT_TRUE(p->GetRequesters().empty());     // arrival ends the request
    EXPECT_EQ(p->AddBox(model.AddLoad("X")), 0); // one load at a time
    model.Step(20);
    ASSERT_EQ(pBranch->m_Arrived.size(), 1u);
    EXPECT_EQ(pBranch->m_Arrived[0], pA);
    EXPECT_FLOAT_EQ(pA->m_fRotationZ, -90.0f);
    // From the +Z side to the main exit: turned +90.
    p->m_nDefaultExit = 1;
    CTestLoad* pB = LoadOn(model, pSide, "B");
    ASSERT_TRUE(Offer(p, pSide, pB));
    EXPECT_EQ(p->m_nEntrySide, 2);
    EXPECT_EQ(p->m_nExitSide, 1);
    model.Step(20);
    ASSERT_EQ(pMain->m_Arrived.size(), 1u);
    EXPECT_FLOAT_EQ(pB->m_fRotationZ, 90.0f);
    // A refused hand-over keeps the load at the exit end.
    pMain->m_bAccept = false;
    CTestLoad* pC = LoadOn(model, pFeeder, "C");
    ASSERT_TRUE(Offer(p, pFeeder, pC));
    model.Step(30);
    EXPECT_EQ(p->GetWorkCount(), 1);
    EXPECT_LE(pC->GetLocalX(), p->m_fLength);
    EXPECT_GT(pC->GetLocalX(), p->m_fLength / 2.0f);
}

// A load handed over starts at the section's entry end, level, held by the section: a pallet that
// comes in tilted off an inclined feeder, released for leaving and standing on its own is taken
// level, no longer released and as a load of the section.
TEST(CGLSectionConveyer, ATakenPalletStartsLevelAtTheEntryAndNoLongerReleased)
{
    CConveyerModel model(0.1);
    CGLSectionConveyer* p = AddSection(model, 0);
    auto* pFeeder = model.Add(new CTestSink("FEEDER"));
    p->m_pNextDevice = model.Add(new CTestSink("MAIN"));
    CGLElement* pPallet = model.m_doc.CreatePallet();
    ASSERT_NE(pPallet, nullptr);
    pPallet->m_pParentDevice = pFeeder;
    pPallet->SetLocalX(0.9f);
    pPallet->SetLocalY(0.05f);
    pPallet->SetLocalRotationY(5.0f);
    pPallet->SetReleaseMark(1);
    pPallet->SetPlacedDevice(1);
    ASSERT_TRUE(Offer(p, pFeeder, pPallet));
    EXPECT_EQ(pPallet->GetParentDevice(), p);
    EXPECT_FLOAT_EQ(pPallet->GetLocalX(), 0.0f);
    EXPECT_FLOAT_EQ(pPallet->GetLocalY(), 0.0f);
    EXPECT_FLOAT_EQ(pPallet->m_fRotationY, 0.0f);
    EXPECT_EQ(pPallet->GetReleaseMark(), 0);
    EXPECT_EQ(pPallet->IsPlacedDevice(), 0);
}

// Every route a load takes turns it at the centre by the form's table, once; other routes leave
// it as it came.
TEST(CGLSectionConveyer, ALoadTurnsAtTheCentreByItsFormAndRoute)
{
    struct Case
    {
        int nForm;
        int nInlet; // 0 the main inlet, 1 and 2 the side inlets
        int nDefaultExit;
        int nEntry, nExit;
        float fTurn;
    };
    for (const Case& c :
         {Case{0, 0, 3, 0, 3, -90.0f}, Case{0, 1, 1, 2, 1, 90.0f},  Case{0, 0, 1, 0, 1, 0.0f},
          Case{2, 1, 1, 2, 1, 90.0f},  Case{2, 0, 1, 0, 1, 0.0f},   Case{1, 0, 2, 0, 2, 90.0f},
          Case{1, 0, 3, 0, 3, -90.0f}, Case{1, 1, 2, 1, 2, -90.0f}, Case{1, 1, 3, 1, 3, 90.0f},
          Case{3, 1, 1, 3, 1, -90.0f}, Case{4, 0, 1, 0, 2, 90.0f},  Case{4, 1, 1, 1, 2, -90.0f},
          Case{5, 1, 1, 2, 1, 90.0f},  Case{5, 2, 1, 3, 1, -90.0f}, Case{5, 0, 1, 0, 1, 0.0f},
          Case{6, 0, 3, 0, 3, -90.0f}, Case{6, 0, 1, 0, 1, 0.0f},   Case{7, 0, 3, 0, 3, 90.0f},
          Case{8, 0, 3, 0, 3, 90.0f},  Case{8, 0, 1, 0, 1, -90.0f}})
    {
        SCOPED_TRACE(::testing::Message()
                     << "form " << c.nForm << " route " << c.nEntry << "," << c.nExit);
        CConveyerModel model(0.1);
        CGLSectionConveyer* p = AddSection(model, c.nForm);
        p->m_bBranchRotation = 1;
        p->m_nDefaultExit = c.nDefaultExit;
        auto* pFeeder = model.Add(new CTestSink("FEEDER"));
        if (c.nInlet != 0)
        {
            ASSERT_TRUE(ConnectElementsSimple(pFeeder, p, 0, c.nInlet));
        }
        auto* pMain = model.Add(new CTestSink("MAIN"));
        auto* pBranch = model.Add(new CTestSink("BRANCH"));
        p->m_pNextDevice = pMain;
        p->m_pBranchNextDevice = pBranch;
        CTestLoad* pLoad = LoadOn(model, pFeeder, "L");
        ASSERT_TRUE(Offer(p, pFeeder, pLoad));
        ASSERT_EQ(p->m_nEntrySide, c.nEntry);
        ASSERT_EQ(p->m_nExitSide, c.nExit);
        model.Step(20);
        ASSERT_EQ(pMain->m_Arrived.size() + pBranch->m_Arrived.size(), 1u);
        EXPECT_FLOAT_EQ(pLoad->m_fRotationZ, c.fTurn);
    }
}

TEST(CGLSectionConveyer, HoldAtCentreOnTurningRoutesOnly)
{
    // Form 0 with a hold of 1 s: the turn to the branch waits, the straight pass does not.
    for (int nExit : {3, 1})
    {
        CConveyerModel model(0.1);
        CGLSectionConveyer* p = AddSection(model, 0);
        p->m_bHoldAtCentre = 1;
        p->m_fCycleTime = 1.0f;
        p->m_nDefaultExit = nExit;
        auto* pFeeder = model.Add(new CTestSink("FEEDER"));
        auto* pOut = model.Add(new CTestSink("OUT"));
        if (nExit == 1)
            p->m_pNextDevice = pOut;
        else
            p->m_pBranchNextDevice = pOut;
        ASSERT_TRUE(Offer(p, pFeeder, LoadOn(model, pFeeder, "L")));
        // 0.8 m/s: the centre (0.5) is reached within 7 steps, the end within 13 without a hold.
        model.Step(14);
        EXPECT_EQ(pOut->m_Arrived.size(), nExit == 1 ? 1u : 0u) << nExit;
        if (nExit == 3)
        {
            EXPECT_NEAR(p->GetWorkList().front()->GetLocalX(), 0.5f, 1e-3f);
            model.Step(12);
            EXPECT_EQ(pOut->m_Arrived.size(), 1u);
            EXPECT_FLOAT_EQ(p->m_fHoldTime, 0.0f);
        }
    }
}

TEST(CGLSectionConveyer, AMergeFormHoldsAtTheCentreWhileTheNextHasNoRoom)
{
    CConveyerModel model(0.1);
    CGLSectionConveyer* p = AddSection(model, 2);
    auto* pFeeder = model.Add(new CTestSink("FEEDER"));
    auto* pNext = model.Add(new CTestSink("NEXT", 0.4f));
    p->m_pNextDevice = pNext;
    CTestLoad* pLoad = LoadOn(model, pFeeder, "L");
    ASSERT_TRUE(Offer(p, pFeeder, pLoad)); // merges take a load whatever is ahead
    model.Step(15);
    EXPECT_LT(pLoad->GetLocalX(), 0.5f);
    EXPECT_GT(pLoad->GetLocalX(), 0.4f);
    pNext->m_fRoom = 0.5f;
    model.Step(10);
    EXPECT_EQ(pNext->m_Arrived.size(), 1u);
}

// Form 4 sends both its inlets to the +Z side. A refresh of the model (the refresh command, a
// device-parameter file read) while a load is on its way to the centre leaves that load its
// exit, so it still turns at the centre and leaves by the +Z side.
TEST(CGLSectionConveyer, AFormFourLoadKeepsItsTurnThroughARefresh)
{
    struct Case
    {
        bool bFromFront;
        float fTurn;
    };
    for (const Case& c : {Case{false, 90.0f}, Case{true, -90.0f}})
    {
        SCOPED_TRACE(c.bFromFront);
        CConveyerModel model(0.1);
        CGLSectionConveyer* p = AddSection(model, 4);
        p->m_bBranchRotation = 1;
        auto* pBack = model.Add(new CTestSink("BACK"));
        auto* pFront = model.Add(new CTestSink("FRONT"));
        auto* pOut = model.Add(new CTestSink("OUT"));
        ASSERT_TRUE(ConnectElementsSimple(pFront, p, 0, 1));
        ConnectElementsSimple(p, pOut, 0, 0);
        CGLElement* pFeeder = c.bFromFront ? pFront : pBack;
        CTestLoad* pLoad = LoadOn(model, pFeeder, "L");
        ASSERT_TRUE(Offer(p, pFeeder, pLoad));
        EXPECT_EQ(p->m_nEntrySide, c.bFromFront ? 1 : 0);
        EXPECT_EQ(p->m_nExitSide, 2);
        model.Step(2); // 0.16 m of the 0.5 m to the centre
        ASSERT_LT(pLoad->GetLocalX(), p->m_fLength / 2.0f);
        model.m_doc.RefreshAllElements();
        EXPECT_EQ(p->m_nExitSide, 2);
        model.Step(20);
        ASSERT_EQ(pOut->m_Arrived.size(), 1u);
        EXPECT_FLOAT_EQ(pLoad->m_fRotationZ, c.fTurn);
    }
}

TEST(CGLSectionConveyer, RequestersAreServedInTurn)
{
    // Two feeders: the first to ask keeps its turn until its load has arrived.
    {
        CConveyerModel model;
        CGLSectionConveyer* p = AddSection(model, 2);
        auto* pA = model.Add(new CTestSink("A"));
        auto* pB = model.Add(new CTestSink("B"));
        CTestLoad* pLa = LoadOn(model, pA, "LA");
        CTestLoad* pLb = LoadOn(model, pB, "LB");
        p->m_WorkList.push_back(model.AddLoad("BUSY")); // occupied while both ask
        EXPECT_FLOAT_EQ(p->GetFreeRoom(pA, pLa), 0.0f);
        EXPECT_FLOAT_EQ(p->GetFreeRoom(pB, pLb), 0.0f);
        p->m_WorkList.clear();
        EXPECT_FLOAT_EQ(p->GetFreeRoom(pB, pLb), 0.0f);
        EXPECT_GT(p->GetFreeRoom(pA, pLa), 0.0f);
        ASSERT_EQ(p->AddBox(pLa), 1);
        ASSERT_EQ(p->GetRequesters().size(), 1u);
        EXPECT_EQ(p->GetRequesters().front(), pB);
    }
    // Priority mode 1: the head's load stands still for 1 s, so the turn passes on.
    {
        CConveyerModel model(0.1);
        CGLSectionConveyer* p = AddSection(model, 2);
        p->m_nPriorityMode = 1;
        auto* pA = model.Add(new CTestSink("A"));
        auto* pB = model.Add(new CTestSink("B"));
        CTestLoad* pLa = LoadOn(model, pA, "LA");
        CTestLoad* pLb = LoadOn(model, pB, "LB");
        model.Start();
        p->ResetForRun();
        p->m_WorkList.push_back(model.AddLoad("BUSY"));
        p->GetFreeRoom(pA, pLa);
        p->GetFreeRoom(pB, pLb);
        p->m_WorkList.clear();
        EXPECT_GT(p->GetFreeRoom(pA, pLa), 0.0f);
        EXPECT_EQ(p->GetPriorityLoad(), pLa);
        bool bPassed = false;
        for (int i = 0; i < 15 && !bPassed; ++i)
        {
            model.Step();
            bPassed = p->GetFreeRoom(pB, pLb) > 0.0f;
        }
        EXPECT_TRUE(bPassed);
        EXPECT_EQ(p->GetRequesters().front(), pB);
    }
}

// The model's run reset forgets who asked the section for room and the load whose turn it was,
// and in priority mode 1 starts the priority timer afresh from 0.
TEST(CGLSectionConveyer, TheRunResetForgetsTheRequestersAndRestartsThePriorityTimer)
{
    CConveyerModel model(0.1);
    CGLSectionConveyer* p = AddSection(model, 2);
    p->m_nPriorityMode = 1;
    auto* pA = model.Add(new CTestSink("A"));
    auto* pB = model.Add(new CTestSink("B"));
    CTestLoad* pLa = LoadOn(model, pA, "LA");
    CTestLoad* pLb = LoadOn(model, pB, "LB");
    model.m_doc.OnSimulationReset();
    model.Start();
    CTestLoad* pBusy = model.AddLoad("BUSY");
    p->m_WorkList.push_back(pBusy); // occupied while both ask
    p->GetFreeRoom(pA, pLa);
    p->GetFreeRoom(pB, pLb);
    p->m_WorkList.clear();
    ASSERT_GT(p->GetFreeRoom(pA, pLa), 0.0f);
    ASSERT_EQ(p->GetPriorityLoad(), pLa);
    ASSERT_EQ(p->GetRequesters().size(), 2u);
    model.Step(5);
    CObList* pTimers = model.m_doc.GetTimerManager()->FindTimerList(p, 0);
    ASSERT_NE(pTimers, nullptr);
    ASSERT_EQ(pTimers->m_aObjects.size(), 1u);
    const auto* pTimer = static_cast<const CTimer*>(pTimers->m_aObjects[0]);
    ASSERT_GT(pTimer->GetElapsed(), 0.0);

    model.m_doc.OnSimulationReset();
    EXPECT_TRUE(p->GetRequesters().empty());
    EXPECT_EQ(p->GetPriorityLoad(), nullptr);
    EXPECT_TRUE(pTimer->IsRunning());
    EXPECT_DOUBLE_EQ(pTimer->GetElapsed(), 0.0);
    // The first to ask after the reset has the turn, whoever had it before.
    EXPECT_GT(p->GetFreeRoom(pB, pLb), 0.0f);
    EXPECT_EQ(p->GetPriorityLoad(), pLb);
}

// Two feeding conveyors that keep loads coming: the first to ask is served until its load has
// arrived, then the other, in either priority mode. A load takes longer than the 1 s timeout to
// pass the section; in mode 1 that time does not count against the feeder that waits at the head
// of the list, whose load stands ready and is taken as soon as the section is free.
TEST(CGLSectionConveyer, TwoFeedersThatKeepLoadsComingAreServedInTurn)
{
    for (int nMode : {0, 1})
    {
        SCOPED_TRACE(nMode);
        CConveyerModel model(0.1);
        CGLSectionConveyer* p = AddSection(model, 0);
        p->m_nPriorityMode = nMode;
        CGLConveyer* pA = model.AddConveyer("A", 3.0f);
        CGLConveyer* pB = model.AddConveyer("B", 3.0f);
        ASSERT_TRUE(ConnectElementsSimple(pA, p, 0, 0));
        ASSERT_TRUE(ConnectElementsSimple(pB, p, 0, 1));
        auto* pSink = model.Add(new CTestSink("SINK"));
        ConnectElementsSimple(p, pSink, 0, 0);
        model.m_doc.OnSimulationReset();
        int nLoads = 0;
        for (int i = 0; i < 300; ++i) // 30 s
        {
            for (CGLConveyer* pFeeder : {pA, pB})
                if (pFeeder->m_WorkList.empty() || pFeeder->m_WorkList.back()->GetLocalX() > 0.6f)
                    pFeeder->AddBox(model.AddLoad(pFeeder->GetName() + std::to_string(++nLoads)));
            model.Step();
        }
        std::string strFrom;
        for (CGLElement* pLoad : pSink->m_Arrived)
            strFrom += pLoad->GetName().substr(0, 1);
        ASSERT_GE(strFrom.size(), 10u);
        for (std::size_t n = 0; n < strFrom.size(); ++n)
            EXPECT_EQ(strFrom[n], n % 2 == 0 ? 'A' : 'B') << strFrom;
    }
}

// Priority mode 1 with two feeding conveyors and no outlet: the head feeder's load has moved
// since it was given the turn, so the head keeps it while its load waits at the feeder's end. A
// model saved then and opened again goes on the same way: forgetting the priority load, the
// reopened section took the waiting load for a new one, saw it stand still and handed the turn
// to the other feeder after a second.
TEST(CGLSectionConveyer, ASectionSavedMidRunKeepsTheTurnOfItsPriorityLoad)
{
    CConveyerModel model(0.1);
    CGLSectionConveyer* p = AddSection(model, 0);
    p->m_strName = "SECTION";
    p->m_nPriorityMode = 1;
    CGLConveyer* pA = model.AddConveyer("A");
    CGLConveyer* pB = model.AddConveyer("B");
    ASSERT_TRUE(ConnectElementsSimple(pA, p, 0, 0));
    ASSERT_TRUE(ConnectElementsSimple(pB, p, 0, 1));
    model.m_doc.OnSimulationReset();
    ASSERT_EQ(pA->AddBox(model.AddLoad("LA")), 1);
    ASSERT_EQ(pB->AddBox(model.AddLoad("LB")), 1);
    model.Step(40); // both loads wait at their conveyors' ends
    ASSERT_EQ(p->GetRequesters().size(), 2u);
    ASSERT_EQ(p->GetRequesters().front(), pA);

    CQoremuDoc again;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(model.m_doc, again, strError)) << strError;
    auto* pBack = dynamic_cast<CGLSectionConveyer*>(again.FindElementByName("SECTION"));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetPriorityLoad(), again.FindElementByName("LA"));
    again.SetFixedStepMode(true);
    again.SetFixedStep(0.1);
    again.SetMaxSubStep(0.1);
    again.SetEndTime(0);
    again.StartSimulation();
    for (int i = 0; i < 25; ++i)
    {
        SCOPED_TRACE(i);
        model.Step();
        again.SimulationStep();
        EXPECT_EQ(p->GetRequesters().front(), pA);
        ASSERT_FALSE(pBack->GetRequesters().empty());
        EXPECT_EQ(pBack->GetRequesters().front()->GetName(), "A");
    }
    again.CloseDocument();

    // The waiting load taken out of the model: the section forgets it, link and all, and with
    // no load moving for it the head keeps its turn no longer than the timeout.
    model.m_doc.RemoveElement(model.m_doc.FindElementByName("LA"), 1);
    EXPECT_EQ(p->GetPriorityLoad(), nullptr);
    EXPECT_TRUE(p->GetConnectionList().empty());
    CQoremuDoc third;
    ASSERT_TRUE(ReadBackModel(model.m_doc, third, strError)) << strError;
    third.CloseDocument();
    bool bPassed = false;
    for (int i = 0; i < 15 && !bPassed; ++i)
    {
        model.Step();
        bPassed = p->GetRequesters().front() == pB;
    }
    EXPECT_TRUE(bPassed);
}

TEST(CGLSectionConveyer, RequestsDownstreamAreWithdrawnAndClearedWithoutLooping)
{
    CConveyerModel model;
    CGLSectionConveyer* p1 = AddSection(model, 0);
    CGLSectionConveyer* p2 = AddSection(model, 0);
    CGLSectionConveyer* p3 = AddSection(model, 0);
    // 1 -> 2 -> 3 -> 2: a cycle that misses the start.
    p1->m_pNextDevice = p2;
    p2->m_pNextDevice = p3;
    p3->m_pNextDevice = p2;
    auto* pFeeder = model.Add(new CTestSink("F"));
    CTestLoad* pLoad = LoadOn(model, pFeeder, "L");
    ASSERT_EQ(p1->AddBox(pLoad), 1);
    p2->m_RequesterList = {p1};
    p3->m_RequesterList = {p2};
    p1->WithdrawRequestDownstream(p1, pLoad);
    EXPECT_TRUE(p2->GetRequesters().empty());
    EXPECT_TRUE(p3->GetRequesters().empty());
    p2->m_RequesterList = {pFeeder};
    p3->m_RequesterList = {pFeeder};
    p1->ClearRequestersDownstream(p1);
    EXPECT_TRUE(p2->GetRequesters().empty());
    EXPECT_TRUE(p3->GetRequesters().empty());
    // Deleting the held load takes it off the section.
    p2->m_RequesterList = {p1};
    p1->OnElementDeleted(pLoad);
    EXPECT_EQ(p1->GetWorkCount(), 0);
    EXPECT_TRUE(p2->GetRequesters().empty());
}

namespace
{
// A section record of an older version: the element record, then the section's fields.
std::vector<std::uint8_t> OldSectionRecord(int nVersion, std::uint16_t nSchema = 1)
{
    CFixtureWriter w;
    w.BeginObject("CGLSectionConveyer", nSchema);
    CGLElement plain;
    plain.m_fWidth = 0.4f;
    plain.m_fPositionY = 1.0f;
    plain.m_nForm = 3;
    plain.Serialize(w.m_ar);
    w.Int(nVersion);
    w.Int(0); // report lists
    w.Int(0);
    w.Int(0);               // legs
    for (int n : {2, 1, 1}) // Form2, Form3, hold at centre
        w.Int(n);
    w.Float(0.0f);
    w.Float(0.05f);
    for (int i = 0; i < 9; ++i)
        w.Int(i == 6 ? 1 : 0); // branch rotation
    for (int n : {0, 1, 4, 5, 6})
        w.Int(n);
    for (int i = 0; i < 6; ++i)
    {
        w.Text(i == 3 ? "DEST" : "");
        w.Int(i == 3 ? 1 : 0);
    }
    w.Int(1); // default exit
    w.EmptyList();
    w.EmptyList();
    if (nVersion >= 2)
        for (int i = 0; i < 6; ++i)
            w.Float(0.5f);
    if (nVersion >= 4)
        CTimer().Serialize(w.m_ar);
    if (nVersion >= 6)
    {
        w.Int(1);
        w.Int(1);
        w.Float(2.0f);
        CTimer().Serialize(w.m_ar);
    }
    if (nVersion >= 7)
        w.Int(1); // priority mode
    if (nVersion >= 8)
    {
        w.Int(0);
        w.Float(1.5f);
        w.NullObject(); // no timers kept
    }
    if (nVersion >= 9)
        w.m_ar << 0.25;
    if (nVersion >= 10)
    {
        w.EmptyList();
        w.Int(0);
        w.Int(1);
        w.Int(0);
    }
    return w.Bytes();
}
} // namespace

TEST(CGLSectionConveyer, RecordsOfEveryVersionAreRead)
{
    for (int nVersion = 1; nVersion <= 10; ++nVersion)
    {
        CArchive rd(OldSectionRecord(nVersion));
        std::unique_ptr<CObject> pObject(rd.ReadObject(RUNTIME_CLASS(CGLSectionConveyer)));
        auto* p = dynamic_cast<CGLSectionConveyer*>(pObject.get());
        ASSERT_NE(p, nullptr) << nVersion;
        EXPECT_EQ(rd.GetBytesLeft(), 0u) << nVersion;
        EXPECT_FLOAT_EQ(p->m_fPositionY, nVersion < 3 ? 1.2f : 1.0f) << nVersion;
        EXPECT_EQ(p->m_nForm2, 2);
        EXPECT_EQ(p->m_bBranchRotation, 1);
        EXPECT_EQ(p->m_nBranchBit[2], 6);
        EXPECT_EQ(p->m_nBranchBitEntry[2], 7);
        EXPECT_EQ(p->m_strDestRule[0], "DEST");
        EXPECT_FLOAT_EQ(p->m_Color4[0], nVersion >= 2 ? 0.5f : 0.4f) << nVersion;
        EXPECT_FLOAT_EQ(p->m_fEntryBlockTime, nVersion >= 6 ? 2.0f : 1.0f) << nVersion;
        EXPECT_EQ(p->m_nPriorityMode, nVersion >= 7 ? 1 : 0) << nVersion;
        EXPECT_EQ(p->GetSectionVersion(), 10);
        int nIn = 0, nOut = 0;
        p->GetConnectionCounts(&nIn, &nOut);
        EXPECT_EQ(nIn, 1); // form 3 applied
        EXPECT_EQ(nOut, 0);
    }
    // A record of a newer version is refused.
    std::vector<std::uint8_t> newer = OldSectionRecord(10);
    {
        CArchive base;
        CGLElement plain;
        plain.m_nForm = 3;
        plain.m_fPositionY = 1.0f;
        plain.Serialize(base);
        CFixtureWriter w;
        w.BeginObject("CGLSectionConveyer", 1);
        newer[w.Bytes().size() + base.GetBuffer().size()] = 11;
    }
    CArchive rd(newer);
    EXPECT_THROW(rd.ReadObject(RUNTIME_CLASS(CGLSectionConveyer)), CArchiveException);
    for (const CObject* p : rd.GetLoadedObjects())
        delete p;

    // The class is stored in schema 1 only: a record in another schema is refused by name
    // instead of being read as if it were one.
    for (std::uint16_t nSchema : {0, 2})
    {
        SCOPED_TRACE(nSchema);
        CArchive other(OldSectionRecord(10, nSchema));
        try
        {
            other.ReadObject(RUNTIME_CLASS(CGLSectionConveyer));
            ADD_FAILURE() << "read";
        }
        catch (const CArchiveException& e)
        {
            EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
            EXPECT_NE(std::string(e.what()).find("CGLSectionConveyer"), std::string::npos);
        }
        for (const CObject* p : other.GetLoadedObjects())
            delete p;
    }
}

// A model file from before the priority timer was stored: the section read into a model gets a
// new timer, not bound to power, with the default timeout, already running when its priority
// mode rotates the turn. A later record brings its own timers and gets none added.
TEST(CGLSectionConveyer, AnOldRecordReadIntoAModelGetsItsPriorityTimer)
{
    struct SCase
    {
        int nVersion;
        bool bNewTimer, bRunning;
    };
    for (const SCase& c : {SCase{6, true, false}, SCase{7, true, true}, SCase{8, false, false}})
    {
        SCOPED_TRACE(c.nVersion);
        CConveyerModel model;
        CArchive rd(OldSectionRecord(c.nVersion));
        rd.m_pElementDocument = &model.m_doc;
        auto* p =
            dynamic_cast<CGLSectionConveyer*>(rd.ReadObject(RUNTIME_CLASS(CGLSectionConveyer)));
        ASSERT_NE(p, nullptr);
        model.Add(p);
        CObList* pTimers = model.m_doc.GetTimerManager()->FindTimerList(p, 0);
        if (!c.bNewTimer)
        {
            EXPECT_TRUE(pTimers == nullptr || pTimers->m_aObjects.empty());
            continue;
        }
        ASSERT_NE(pTimers, nullptr);
        ASSERT_EQ(pTimers->m_aObjects.size(), 1u);
        const auto* pTimer = static_cast<const CTimer*>(pTimers->m_aObjects[0]);
        EXPECT_EQ(pTimer->GetTimerID(), p->m_nPriorityTimerId);
        EXPECT_EQ(pTimer->GetFlags(), 0);
        EXPECT_DOUBLE_EQ(pTimer->GetLimit(), 1.0);
        EXPECT_EQ(pTimer->IsRunning(), c.bRunning);
    }
}

TEST(CGLSectionConveyer, RoundTripAndCopyWriteTheSideInlets)
{
    CConveyerModel model;
    CGLSectionConveyer* p = AddSection(model, 5);
    auto* pPlus = model.Add(new CTestSink("PLUS"));
    auto* pMinus = model.Add(new CTestSink("MINUS"));
    ConnectElementsSimple(pPlus, p, 0, 1);
    ConnectElementsSimple(pMinus, p, 0, 2);
    p->m_strDestRule[0] = "A.*";
    p->m_nDestRuleMode[0] = 1;
    p->m_nPriorityMode = 1;
    auto readBack =
        [](const CArchive& out, std::size_t& nPlus, std::size_t& nMinus, std::string& strRule)
    {
        CArchive in(out.GetBuffer());
        auto* pBack =
            dynamic_cast<CGLSectionConveyer*>(in.ReadObject(RUNTIME_CLASS(CGLSectionConveyer)));
        ASSERT_NE(pBack, nullptr);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        nPlus = pBack->GetSideInlets(1).size();
        nMinus = pBack->GetSideInlets(2).size();
        strRule = pBack->m_strDestRule[0];
        EXPECT_EQ(pBack->m_nPriorityMode, 1);
        for (CObject* pMade : in.GetLoadedObjects())
            delete pMade;
    };
    std::size_t nPlus = 0, nMinus = 0;
    std::string strRule;
    CArchive out;
    out.WriteObject(p);
    readBack(out, nPlus, nMinus, strRule);
    EXPECT_EQ(nPlus, 1u);
    EXPECT_EQ(nMinus, 1u);
    EXPECT_EQ(strRule, "A.*");
    // Copied together with only the +Z feeder.
    p->UpdateChildList({p, pPlus});
    CArchive copy;
    copy.WriteObject(p);
    p->DeleteChildList();
    readBack(copy, nPlus, nMinus, strRule);
    EXPECT_EQ(nPlus, 1u);
    EXPECT_EQ(nMinus, 0u);
    EXPECT_EQ(p->GetSideInlets(2).size(), 1u); // the live list is kept
}

TEST(CGLSectionConveyer, TypeDefaultsAreWrittenAndRead)
{
    CTempProfile profile;
    CGLSectionConveyer written;
    written.m_fSpeed = 0.5f;
    written.m_nForm = 4;
    written.m_bBranchRotation = 1;
    written.m_Color5[1] = 0.2f;
    written.ExchangeProfileDefaults(1);
    const std::string strText = profile.Read();
    EXPECT_NE(strText.find("[SectionConveyer]"), std::string::npos);
    EXPECT_NE(strText.find("Speed=30"), std::string::npos);
    EXPECT_NE(strText.find("Form_1=5"), std::string::npos);
    EXPECT_NE(strText.find("BranchRotation=TRUE"), std::string::npos);
    CGLSectionConveyer read; // initialisation reads the defaults
    EXPECT_FLOAT_EQ(read.m_fSpeed, 0.5f);
    EXPECT_EQ(read.m_nForm, 4);
    EXPECT_EQ(read.m_bBranchRotation, 1);
    EXPECT_NEAR(read.m_Color5[1], 0.2f, 0.01f);
    int nIn = 0, nOut = 0;
    read.GetConnectionCounts(&nIn, &nOut);
    EXPECT_EQ(nOut, 0); // form 4 applied
}

TEST(CGLSectionConveyer, UndoRestoresTheSideInletsAndSwapsForRedo)
{
    CConveyerModel model;
    CGLSectionConveyer* p = AddSection(model, 5);
    auto* pPlus = model.Add(new CTestSink("PLUS"));
    auto* pMinus = model.Add(new CTestSink("MINUS"));
    ConnectElementsSimple(pPlus, p, 0, 1);
    std::unique_ptr<CElementUndoState> pState(p->CreateUndoState());
    p->SaveUndoState(*pState);
    ConnectElementsSimple(pMinus, p, 0, 2);
    p->RemoveSideInlet(pPlus);
    p->RestoreUndoState(*pState);
    EXPECT_EQ(p->GetSideInlets(1), CElementList{pPlus});
    EXPECT_TRUE(p->GetSideInlets(2).empty());
    p->RestoreUndoState(*pState); // redo
    EXPECT_TRUE(p->GetSideInlets(1).empty());
    EXPECT_EQ(p->GetSideInlets(2), CElementList{pMinus});
    // A deleted feeder is forgotten by the record.
    pState->OnElementDeleted(pMinus);
    CElementList refs;
    pState->CollectReferences(refs);
    EXPECT_TRUE(std::find(refs.begin(), refs.end(), pMinus) == refs.end());
    EXPECT_TRUE(std::find(refs.begin(), refs.end(), pPlus) != refs.end());
}

// A section whose load waits for the busy section ahead stands in that section's requester list;
// the load taken out of the model (as a user deletes it) takes the request back with it, so the
// section ahead does not keep its turn for a feeder with nothing to hand over.
TEST(CGLSectionConveyer, ALoadDeletedFromTheModelWithdrawsItsSectionsRequestAhead)
{
    CConveyerModel model(0.1);
    CGLSectionConveyer* p1 = AddSection(model, 0);
    CGLSectionConveyer* p2 = AddSection(model, 0);
    ASSERT_TRUE(ConnectElementsSimple(p1, p2, 0, 0));
    p2->m_pNextDevice = model.Add(new CTestSink("OUT"));
    auto* pFeeder = model.Add(new CTestSink("F"));
    CTestLoad* pLoad = LoadOn(model, pFeeder, "L");
    ASSERT_TRUE(Offer(p1, pFeeder, pLoad));
    auto* pBusy = model.AddLoad("BUSY");
    p2->m_WorkList.push_back(pBusy); // the section ahead is occupied: p1 keeps asking
    pBusy->m_pParentDevice = p2;
    model.Step(3);
    ASSERT_EQ(p2->GetRequesters().size(), 1u);
    EXPECT_EQ(pLoad->GetParentDevice(), p1);
    model.m_doc.RemoveElement(pLoad, 1);
    EXPECT_EQ(p1->GetWorkCount(), 0);
    EXPECT_TRUE(p2->GetRequesters().empty());
}

// A load moves along a section by its own move, which a held load refuses: a stopper put on the
// section by the stopper command holds the load that reaches its sensing point, on the way to the
// centre and past it, and lowered it lets the load go on to its exit.
TEST(CGLSectionConveyer, AStopperOnTheSectionHoldsItsLoadUntilLowered)
{
    for (const float fStopperX : {0.5f, 0.8f})
    {
        SCOPED_TRACE(fStopperX);
        CConveyerModel model(0.05); // 0.04 m a step
        CGLSectionConveyer* p = AddSection(model, 0);
        auto* pFeeder = model.Add(new CTestSink("FEEDER"));
        auto* pOut = model.Add(new CTestSink("OUT"));
        p->m_pNextDevice = pOut;
        model.m_doc.SelectElement(p);
        model.m_doc.OnAddStopper();
        model.m_doc.ClearSelection();
        CGLStopperDevice* pStopper = nullptr;
        for (CGLElement* pElement : model.m_doc.GetElements())
            if (auto* pFound = dynamic_cast<CGLStopperDevice*>(pElement))
                pStopper = pFound;
        ASSERT_NE(pStopper, nullptr);
        ASSERT_EQ(pStopper->GetParentDevice(), p);
        pStopper->SetLocalX(fStopperX);
        CTestLoad* pLoad = LoadOn(model, pFeeder, "L");
        ASSERT_TRUE(Offer(p, pFeeder, pLoad));
        model.Step(60); // 3 s: 1 m would have taken the load off the section
        EXPECT_TRUE(pOut->m_Arrived.empty());
        if (p->GetWorkCount() != 1)
        {
            ADD_FAILURE() << "the load left the section";
            continue;
        }
        // Held in the step its front reached the point 0.05 before the blade.
        const float fFront = pLoad->GetLocalX() + 0.2f;
        EXPECT_GE(fFront, fStopperX - 0.05f - 1e-4f);
        EXPECT_LT(fFront, fStopperX - 0.05f + 0.04f + 1e-4f);
        CMessageParam param;
        param.SetString("FALSE");
        ASSERT_EQ(pStopper->SetValue("StopperUp", param), 1);
        model.Step(40);
        EXPECT_EQ(pOut->m_Arrived.size(), 1u);
    }
}

// The sizes' limits by parameter (1 Length, 2 Width, 3 Height), the priority timer a placed
// section gets (running only while the section and its parent have power, limited to the
// priority timeout), and its side feeders lit with its links.
TEST(CGLSectionConveyer, LimitsPriorityTimerAndLitFeedersOfAPlacedSection)
{
    CConveyerModel model;
    CGLSectionConveyer* p = AddSection(model, 5);
    p->m_fLength = 1.2f;
    p->m_fWidth = 0.5f;
    struct
    {
        int nKind;
        float fLower, fUpper;
    } const aLimits[] = {{1, 0.5f, 50.0f}, {2, 0.1f, 1.2f}, {3, 0.1f, 10.0f}};
    for (const auto& c : aLimits)
    {
        SCOPED_TRACE(c.nKind);
        EXPECT_FLOAT_EQ(p->GetDimensionOffset(c.nKind, 0), c.fLower);
        EXPECT_FLOAT_EQ(p->GetDimensionOffset(c.nKind, 1), c.fUpper);
    }

    CObList* pTimers = model.m_doc.GetTimerManager()->FindTimerList(p, 0);
    ASSERT_NE(pTimers, nullptr);
    ASSERT_EQ(pTimers->m_aObjects.size(), 1u);
    const auto* pTimer = static_cast<const CTimer*>(pTimers->m_aObjects[0]);
    EXPECT_EQ(pTimer->GetTimerID(), p->m_nPriorityTimerId);
    EXPECT_EQ(pTimer->GetFlags(), 6);
    EXPECT_DOUBLE_EQ(pTimer->GetLimit(), 1.0);
    // A run start starts it in priority mode 1 only.
    for (const int nMode : {0, 1})
    {
        p->m_nPriorityMode = nMode;
        EXPECT_EQ(p->ResetForRun(), 1);
        EXPECT_EQ(pTimer->IsRunning(), nMode == 1) << nMode;
    }

    auto* pPlus = model.Add(new CTestSink("PLUS"));
    auto* pMinus = model.Add(new CTestSink("MINUS"));
    ASSERT_TRUE(ConnectElementsSimple(pPlus, p, 0, 1));
    ASSERT_TRUE(ConnectElementsSimple(pMinus, p, 0, 2));
    p->HighlightLinks(1);
    EXPECT_EQ(pPlus->GetHighlight(), 3);
    EXPECT_EQ(pMinus->GetHighlight(), 3);
    p->HighlightLinks(0);
    EXPECT_EQ(pPlus->GetHighlight(), 0);
    EXPECT_EQ(pMinus->GetHighlight(), 0);
}

// The section's property sheet: no barcode row, its two extra arm colours after the third, its
// drawing and deck styles after the form, and its arrow and legs switches; each row writes the
// field the drawing reads.
TEST(CGLSectionConveyer, ThePropertySheetShowsTheSectionsColoursStylesAndSwitches)
{
    CConveyerModel model;
    CGLSectionConveyer* p = AddSection(model, 0);
    CPropertyList list;
    p->GetStandardProperties(list);
    EXPECT_EQ(list.Find("BarCode"), -1);
    const int nColor3 = list.Find("Color3"), nForm = list.Find("Form");
    ASSERT_GE(nColor3, 0);
    ASSERT_GE(nForm, 0);
    EXPECT_EQ(list.Find("Color4"), nColor3 + 1);
    EXPECT_EQ(list.Find("Color5"), nColor3 + 2);
    EXPECT_EQ(list.Find("Form2"), nForm + 1);
    EXPECT_EQ(list.Find("Form3"), nForm + 2);
    struct SColour
    {
        const char* pszGroup;
        float* pField;
    };
    for (const SColour& c : {SColour{"Color4", p->m_Color4}, SColour{"Color5", p->m_Color5}})
    {
        SCOPED_TRACE(c.pszGroup);
        const CPropertyList* pParts = GetChildProperties(list.GetAt(list.Find(c.pszGroup)));
        ASSERT_NE(pParts, nullptr);
        ASSERT_EQ(SheetRowNames(*pParts), (std::vector<std::string>{"R", "G", "B"}));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(pParts->GetAt(i)->SetNumber(p, 0.1 * (i + 1)));
        EXPECT_FLOAT_EQ(c.pField[0], 0.1f);
        EXPECT_FLOAT_EQ(c.pField[1], 0.2f);
        EXPECT_FLOAT_EQ(c.pField[2], 0.3f);
    }
    ASSERT_TRUE(list.GetAt(list.Find("Form2"))->SetNumber(p, 2.0));
    ASSERT_TRUE(list.GetAt(list.Find("Form3"))->SetNumber(p, 1.0));
    EXPECT_EQ(p->m_nForm2, 2);
    EXPECT_EQ(p->m_nForm3, 1);
    ASSERT_GE(list.Find("Arrow"), 0);
    ASSERT_GE(list.Find("Legs"), 0);
    ASSERT_TRUE(list.GetAt(list.Find("Arrow"))->SetNumber(p, 0.0));
    ASSERT_TRUE(list.GetAt(list.Find("Legs"))->SetNumber(p, 0.0));
    EXPECT_EQ(p->GetShowMark1(), 0);
    EXPECT_EQ(p->m_bLegs, 0);
}

// The type defaults' keys in the order they are written, with their conversions.
TEST(CGLSectionConveyer, TypeDefaultKeysAreWrittenInTheirOrder)
{
    CTempProfile profile;
    CGLSectionConveyer written;
    written.m_nForm2 = 1;
    written.m_nForm3 = 2;
    written.m_Color4[2] = 1.0f;
    written.ExchangeProfileDefaults(1);
    std::vector<std::string> keys;
    std::string strColor4Blue, strForm2, strForm3;
    std::istringstream in(profile.Read());
    for (std::string strLine; std::getline(in, strLine);)
    {
        if (!strLine.empty() && strLine.back() == '\r') // the profile's lines end in CR LF
            strLine.pop_back();
        const auto nEq = strLine.find('=');
        if (nEq == std::string::npos)
            continue;
        const std::string strKey = strLine.substr(0, nEq), strValue = strLine.substr(nEq + 1);
        keys.push_back(strKey);
        if (strKey == "Color_4_Blue")
            strColor4Blue = strValue;
        else if (strKey == "Form_2")
            strForm2 = strValue;
        else if (strKey == "Form_3")
            strForm3 = strValue;
    }
    std::vector<std::string> expected = {"Speed", "Length", "Height", "Width", "BranchRotation"};
    for (const char* pszColor : {"1", "2", "3", "4", "5"})
        for (const char* pszPart : {"Red", "Green", "Blue"})
            expected.push_back(std::string("Color_") + pszColor + "_" + pszPart);
    for (const char* psz : {"Form_1", "Form_2", "Form_3", "Arrow", "Legs"})
        expected.push_back(psz);
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(strColor4Blue, "255");
    EXPECT_EQ(strForm2, "2");
    EXPECT_EQ(strForm3, "3");
}

// The context menu follows the form: the branch forms show submenu 3 of menu 433, the merge forms
// (2 to 5) its submenu 2.
TEST(CGLSectionConveyer, TheContextMenuIsTheBranchOrTheMergeSubmenuByForm)
{
    CQoremuDoc doc;
    CGLElement* p = doc.PlaceElementOfClass("CGLSectionConveyer", "SECTION_CONVEYER_");
    ASSERT_NE(p, nullptr);
    for (int nForm = 0; nForm < CGLSectionConveyer::FORM_COUNT; ++nForm)
    {
        SCOPED_TRACE(nForm);
        p->SetForm(nForm);
        CScopedMenuRecorder menus;
        p->ShowContextMenu();
        ASSERT_EQ(menus.GetTracked().size(), 1u);
        const auto& source = menus.GetTracked().front().m_pMenu->GetSource();
        EXPECT_EQ(source.m_nMenuId, 433u);
        EXPECT_EQ(source.m_nPosition, nForm >= 2 && nForm <= 5 ? 2 : 3);
    }
    doc.CloseDocument();
}
