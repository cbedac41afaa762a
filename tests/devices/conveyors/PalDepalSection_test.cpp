#include "../../support/FindElements.h"
#include "../../support/ModelFixtures.h"
#include "../../support/OpenedModel.h"
#include "ConveyerTestKit.h"
#include "control/BranchLogic.h"
#include "devices/conveyors/GLPalDepalSectionConveyer.h"
#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "elements/ElementMenu.h"
#include "platform/Archive.h"
#include "platform/Messages.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using CSection = CGLPalDepalSectionConveyer;

// A load with the two load marks.
class CMarkedLoad : public CTestLoad
{
public:
    using CTestLoad::CTestLoad;
    void SetLoadMark1(int bOn) override { m_bMark1 = bOn; }
    int IsLoadMark1() override { return m_bMark1; }
    void SetLoadMark2(int bOn) override { m_bMark2 = bOn; }
    int IsLoadMark2() override { return m_bMark2; }
    int m_bMark1 = 0, m_bMark2 = 0;
};

// A pallet that takes every box put on it into its work list.
class CTestPallet : public CMarkedLoad
{
public:
    explicit CTestPallet(const std::string& strName) : CMarkedLoad(strName, 1.0f) {}
    bool IsPallet() override { return true; }
    int AddBox(CGLElement* pBox) override
    {
        m_WorkList.push_back(pBox);
        pBox->SetParentLink(this);
        return 1;
    }
    float GetFreeRoom(CGLElement*, CGLElement*) override { return 1.0f; }
    int GetReleaseMark() override { return m_nReleaseMark; } // the completed flag
    void SetReleaseMark(int n) override { m_nReleaseMark = n; }
    int m_nReleaseMark = 0;
};

// A pallet that is full with two boxes on it.
class CTwoBoxPallet : public CTestPallet
{
public:
    using CTestPallet::CTestPallet;
    int IsFull() override { return m_WorkList.size() >= 2 ? 1 : 0; }
};

// A palletizing section of form 0 with a sink at its main exit and a pallet at its entry.
struct CPalletLine
{
    explicit CPalletLine(int nCount = 5)
    {
        pSection = model.Add(new CSection);
        pSection->m_strName = "MULTI_FUNCTION_ST_1";
        std::vector<std::string> names;
        pSection->GetCreatedNames(names);
        pSection->m_nDePalletCount = nCount;
        pSink = model.Add(new CTestSink("SINK"));
        model.Link(pSection, pSink);
        pPallet = model.Add(new CTestPallet("PALLET"));
        model.Start();
        pSection->AddBox(pPallet);
    }
    // Offers a box to the marker as a feeder does.
    bool Offer(CGLElement* pBox)
    {
        CGLElement* pMarker = pSection->GetMarker();
        return pMarker->GetFreeRoom(nullptr, pBox) > 0.0f && pMarker->AddBox(pBox) == 1;
    }
    CMarkedLoad* Box(const std::string& strName) { return model.Add(new CMarkedLoad(strName)); }
    CConveyerModel model; // steps of 0.05 s
    CSection* pSection = nullptr;
    CTestSink* pSink = nullptr;
    CTestPallet* pPallet = nullptr;
};
// A depalletizing section of form 0 with a pallet of three boxes at its entry; the marker hands
// boxes to BOXES, job managers listen at the marker and at the section.
struct CDepalletLine
{
    using CPalletMaker = std::function<CGLElement*(CConveyerModel&)>;
    explicit CDepalletLine(int nCount, const CPalletMaker& makePallet = {})
    {
        pSection = model.Add(new CSection);
        pSection->m_strName = "MULTI_FUNCTION_ST_1";
        pSection->m_nModeFlags = CSection::MODE_DEPALLETIZE;
        std::vector<std::string> names;
        pSection->GetCreatedNames(names);
        pSection->m_nDePalletCount = nCount;
        pSection->GetBranchLogic().SetFirstInUse(false);
        pSection->GetBranchLogic().SetModeFlags(5 | 16); // the branch exit at once
        pExit = model.Add(new CTestSink("EXIT"));
        pSection->SetBranchNextDevice(pExit);
        pBoxes = model.Add(new CTestSink("BOXES"));
        model.Link(pSection->GetMarker(), pBoxes);
        AddNamedConnectionPair("JobRequestConnect1", pSection->GetMarker(), pBoxManager);
        AddNamedConnectionPair("JobRequestConnect1", pSection, pPalletManager);
        if (makePallet)
            pLoad = makePallet(model);
        else
        {
            auto* pPallet = model.Add(new CTestPallet("PALLET"));
            for (const char* pszBox : {"B1", "B2", "B3"})
                pPallet->AddBox(model.Add(new CMarkedLoad(pszBox)));
            pLoad = pPallet;
        }
        model.Start();
        pSection->AddBox(pLoad);
    }
    CConveyerModel model; // steps of 0.05 s
    CSection* pSection = nullptr;
    CTestSink* pExit = nullptr;
    CTestSink* pBoxes = nullptr;
    CTestJobManager* pBoxManager = model.Add(new CTestJobManager);
    CTestJobManager* pPalletManager = model.Add(new CTestJobManager);
    CGLElement* pLoad = nullptr;
};
// A pallet of loose goods holding one product of nStock pieces (-1: unlimited).
CDepalletLine::CPalletMaker LooseGoods(int nStock)
{
    return [nStock](CConveyerModel& model)
    {
        auto* pPallet = model.Add(new CGLPalletOfBara);
        pPallet->m_strName = "BARA";
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(model.m_doc.CreateBoxOfCarton());
        pCarton->SetProductCode("P");
        pCarton->SetQuantity(nStock);
        pCarton->SetBaraSize(0.1f, 0.1f, 0.1f);
        pCarton->SetBaraPieces(1);
        pPallet->AddBox(pCarton);
        pPallet->SetBatchID("LOT7");
        return pPallet;
    };
}
} // namespace

TEST(CGLPalDepalSectionConveyer, PalletizingPutsOneBoxPerIntervalAndWaitsForItsExit)
{
    CPalletLine line;
    ASSERT_NE(line.pSection->GetMarker(), nullptr);
    EXPECT_EQ(line.pSection->GetMarker()->GetName().rfind("EDIT_IN_ARROW_", 0), 0u);
    EXPECT_FALSE(line.Offer(line.Box("EARLY"))); // the pallet is still on its way
    line.model.Step(70); // at the centre after 1.25 s, ready for a box at 3.25 s
    EXPECT_TRUE(line.pSection->IsAtCentre());
    EXPECT_FLOAT_EQ(line.pPallet->GetLocalX(), 1.0f);
    ASSERT_TRUE(line.Offer(line.Box("B1")));
    for (int i = 2; i <= 5; ++i)
    {
        line.model.Step(20); // 1 s after the previous box
        EXPECT_FALSE(line.Offer(line.Box("EARLY" + std::to_string(i)))) << i;
        line.model.Step(21);
        EXPECT_TRUE(line.Offer(line.Box("B" + std::to_string(i)))) << i;
    }
    EXPECT_EQ(line.pPallet->GetWorkList().size(), 5u);
    EXPECT_TRUE(line.pSection->IsPalletCompleted());
    // No rule holds: the full pallet waits at the centre and takes no further box.
    line.model.Step(60);
    EXPECT_TRUE(line.pSection->TestFormFlag(CSection::FLAG_WAIT_EXIT));
    EXPECT_EQ(line.pPallet->GetParentDevice(), line.pSection);
    EXPECT_FALSE(line.Offer(line.Box("B6")));
    // Mode bit 16 of the rule set decides the second exit, which form 0 has only as a branch.
    line.pSection->GetBranchLogic().SetFirstInUse(false);
    line.pSection->GetBranchLogic().SetModeFlags(5 | 16);
    auto* pBranch = line.model.Add(new CTestSink("BRANCH"));
    line.pSection->SetBranchNextDevice(pBranch);
    line.model.Step(60);
    EXPECT_EQ(pBranch->m_Arrived.size(), 1u);
    EXPECT_EQ(line.pSection->GetWorkCount(), 0);
}

TEST(CGLPalDepalSectionConveyer, EndMarkCompletesThePallet)
{
    struct Case
    {
        int nEndMarkMode;
        bool bCompleted, bPalletMark;
    };
    for (const Case& c : {Case{0, false, false}, Case{1, true, false}, Case{2, true, true}})
    {
        CPalletLine line;
        line.pSection->m_nEndMarkMode = c.nEndMarkMode;
        line.model.Step(70);
        CMarkedLoad* pBox = line.Box("END");
        pBox->m_bMark1 = 1;
        ASSERT_TRUE(line.Offer(pBox));
        EXPECT_EQ(line.pSection->IsPalletCompleted(), c.bCompleted) << c.nEndMarkMode;
        EXPECT_EQ(line.pPallet->m_bMark1 != 0, c.bPalletMark) << c.nEndMarkMode;
        EXPECT_EQ(pBox->m_bMark1 != 0, !c.bCompleted) << c.nEndMarkMode;
    }
}

// A box's second mark ends a counted pallet whatever the end-mark mode, but gives the pallet no
// mark; a pallet without a count ends only by its end mark (or when full). The box that ends the
// pallet leaves its marks behind. Real pallets and boxes of the document.
TEST(CGLPalDepalSectionConveyer, ASecondMarkEndsOnlyACountedPallet)
{
    struct Case
    {
        int nCount, nEndMarkMode, bMark1, bMark2;
        bool bCompleted;
        int bPalletMark1, bBoxMark1, bBoxMark2;
    };
    const Case cases[] = {
        {5, 1, 0, 1, true, 0, 0, 0},  {5, 0, 0, 1, true, 0, 0, 0},  {5, 2, 0, 1, true, 0, 0, 0},
        {5, 2, 1, 1, true, 1, 0, 0},  {0, 1, 0, 1, false, 0, 0, 1}, {0, 2, 1, 0, true, 1, 0, 0},
        {0, 0, 1, 1, false, 0, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << &c - cases);
        CConveyerModel model; // steps of 0.05 s
        auto* pSection = model.Add(new CSection);
        pSection->m_strName = "MULTI_FUNCTION_ST_1";
        std::vector<std::string> names;
        pSection->GetCreatedNames(names);
        pSection->m_nDePalletCount = c.nCount;
        pSection->m_nEndMarkMode = c.nEndMarkMode;
        CGLElement* pPallet = model.m_doc.CreatePallet();
        model.Start();
        ASSERT_EQ(pSection->AddBox(pPallet), 1);
        CGLElement* pMarker = pSection->GetMarker();
        CGLElement* pBox = model.m_doc.CreateBox();
        pBox->SetLoadMark1(c.bMark1);
        pBox->SetLoadMark2(c.bMark2);
        int i = 0;
        for (; i < 400 && pMarker->GetFreeRoom(nullptr, pBox) <= 0.0f; ++i)
            model.Step(1);
        ASSERT_LT(i, 400) << "the pallet is ready for a box";
        ASSERT_EQ(pMarker->AddBox(pBox), 1);
        EXPECT_EQ(pPallet->GetWorkList().size(), 1u);
        EXPECT_EQ(pSection->IsPalletCompleted(), c.bCompleted);
        EXPECT_EQ(pPallet->IsLoadMark1(), c.bPalletMark1);
        EXPECT_EQ(pBox->IsLoadMark1(), c.bBoxMark1);
        EXPECT_EQ(pBox->IsLoadMark2(), c.bBoxMark2);
        EXPECT_EQ(pSection->m_nWorkCount, c.nCount > 0 && !c.bCompleted ? 1 : 0);
    }
}

TEST(CGLPalDepalSectionConveyer, ModeCycleSetsTheBitsAndRebuildsTheMarker)
{
    CPalletLine line;
    CSection* p = line.pSection;
    p->CycleSectionForm();
    EXPECT_EQ(p->GetModeFlags() & 31, CSection::MODE_DEPALLETIZE);
    EXPECT_TRUE(p->IsDepalletizer());
    ASSERT_NE(p->GetMarker(), nullptr);
    p->CycleSectionForm();
    EXPECT_EQ(p->GetModeFlags() & 31, CSection::MODE_PASS);
    EXPECT_EQ(p->GetMarker(), nullptr);
    p->CycleSectionForm();
    EXPECT_EQ(p->GetModeFlags() & 31, CSection::MODE_PALLETIZE | CSection::FLAG_PLACE_BLOCKED);
    ASSERT_NE(p->GetMarker(), nullptr);
    EXPECT_EQ(p->GetMarker()->GetParentDevice(), p);
}

TEST(CGLPalDepalSectionConveyer, ModeCycleIsOneUndoStepAndTheMarkerStaysWithTheSection)
{
    CConveyerModel model; // not running: edits are recorded
    CQoremuDoc& doc = model.m_doc;
    CSection* p = model.Add(new CSection);
    std::vector<std::string> names;
    p->GetCreatedNames(names);
    CGLElement* pFirst = p->GetMarker();
    ASSERT_NE(pFirst, nullptr);
    EXPECT_FLOAT_EQ(pFirst->GetLocalRotationZ(), -90.0f); // palletizing: toward the centre line
    pFirst->MoveBy(0.0f, 0.0f, -1.0f); // to the other side: the marker turns with it
    EXPECT_FLOAT_EQ(pFirst->GetLocalRotationZ(), 90.0f);
    pFirst->MoveBy(0.0f, 0.0f, 1.0f);
    p->CycleSectionForm();
    CGLElement* pSecond = p->GetMarker();
    ASSERT_NE(pSecond, nullptr);
    EXPECT_FALSE(doc.IsInElementList(pFirst));
    EXPECT_TRUE(doc.IsInElementList(pSecond));
    EXPECT_FLOAT_EQ(pSecond->GetLocalRotationZ(), 90.0f);
    ASSERT_TRUE(doc.CanUndo());
    doc.Undo();
    EXPECT_EQ(p->GetModeFlags(), CSection::MODE_PALLETIZE | CSection::FLAG_PLACE_BLOCKED);
    EXPECT_EQ(p->GetMarker(), pFirst);
    EXPECT_TRUE(doc.IsInElementList(pFirst));
    EXPECT_FALSE(doc.IsInElementList(pSecond));

    // Deleting the section takes the marker along; the undo brings both back.
    doc.SelectElement(p);
    doc.OnDelete();
    EXPECT_FALSE(doc.IsInElementList(p));
    EXPECT_FALSE(doc.IsInElementList(pFirst));
    doc.Undo();
    EXPECT_TRUE(doc.IsInElementList(p));
    EXPECT_TRUE(doc.IsInElementList(pFirst));
    EXPECT_EQ(p->GetMarker(), pFirst);

    // Menu 433 offers the mode command: submenu 7 for form 0, 8 for forms 2 to 5.
    CScopedMenuRecorder menus;
    for (int nForm : {0, 3})
    {
        p->m_nForm = nForm;
        p->ShowContextMenu();
    }
    ASSERT_EQ(menus.GetTracked().size(), 2u);
    for (const auto& tracked : menus.GetTracked())
    {
        const int n = tracked.m_pMenu->GetItemCount();
        EXPECT_EQ(tracked.m_pMenu->GetItemId(n - 1), 33727u);
    }
}

TEST(CGLPalDepalSectionConveyer, PassThroughLetsThePalletGoWithoutBoxes)
{
    CPalletLine line;
    line.pSection->m_nModeFlags = CSection::MODE_PASS;
    line.pSection->GetBranchLogic().SetModeFlags(5 | 16); // form 0: the branch exit
    auto* pBranch = line.model.Add(new CTestSink("BRANCH"));
    line.pSection->SetBranchNextDevice(pBranch);
    line.model.Step(80);
    EXPECT_EQ(pBranch->m_Arrived.size(), 1u);
    EXPECT_TRUE(line.pPallet->GetWorkList().empty());
}

TEST(CGLPalDepalSectionConveyer, RecordRoundTripsWithTheBranchRules)
{
    CSection written;
    written.m_nDePalletCount = 7;
    written.m_fWorkInterval = 3.5f;
    written.m_nModeFlags = CSection::MODE_DEPALLETIZE;
    written.m_nCopyAttributes = 3;
    written.m_nUnloadCountSource = 1;
    written.GetBranchLogic().SetModeFlags(21);
    CArchive out;
    out.WriteObject(&written);
    CArchive in(out.GetBuffer());
    auto* pBack = dynamic_cast<CSection*>(in.ReadObject(RUNTIME_CLASS(CSection)));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(pBack->m_nDePalletCount, 7);
    EXPECT_FLOAT_EQ(pBack->m_fWorkInterval, 3.5f);
    EXPECT_EQ(pBack->m_nModeFlags, CSection::MODE_DEPALLETIZE);
    EXPECT_EQ(pBack->m_nCopyAttributes, 3);
    EXPECT_EQ(pBack->m_nUnloadCountSource, 1);
    EXPECT_EQ(pBack->GetBranchLogic().GetModeFlags(), 21);
    for (CObject* pMade : in.GetLoadedObjects())
        delete pMade;
}

TEST(CGLPalDepalSectionConveyer, TypeDefaultsHaveTheCountAndNoBranchRotation)
{
    CTempProfile profile;
    CSection written;
    written.m_nDePalletCount = 8;
    written.ExchangeProfileDefaults(1);
    const std::string strFile = profile.Read();
    const std::size_t nSection = strFile.find("[PalDepalSectionConveyer]");
    ASSERT_NE(nSection, std::string::npos);
    const std::string strText =
        strFile.substr(nSection, strFile.find("\n[", nSection + 1) - nSection);
    EXPECT_NE(strText.find("DePalletCount=8"), std::string::npos);
    EXPECT_EQ(strText.find("BranchRotation"), std::string::npos);
    CSection read;
    EXPECT_EQ(read.m_nDePalletCount, 8);
}

TEST(CGLPalDepalSectionConveyer, DepalletizingHandsOneBoxPerIntervalToTheMarkersNext)
{
    CDepalletLine line(0);
    line.pSection->m_nLastBoxMarkMode = 1;
    line.pSection->m_nCopyAttributes = 1; // BarCode
    line.pLoad->SetBarCode("PAL");
    line.model.Step(60); // at the centre after 1.25 s, the first box after 2 s more
    EXPECT_TRUE(line.pBoxes->m_Arrived.empty());
    line.model.Step(10);
    ASSERT_EQ(line.pBoxes->m_Arrived.size(), 1u);
    EXPECT_EQ(line.pBoxManager->m_Loads, (std::vector<std::string>{"B1", "B2", "B3"}));
    EXPECT_TRUE(line.pLoad->HasBit(CSection::LOAD_BEING_UNLOADED));
    EXPECT_EQ(line.pSection->m_nWorkCount, 2);
    line.model.Step(30);
    EXPECT_EQ(line.pBoxes->m_Arrived.size(), 1u);
    line.model.Step(10);
    EXPECT_EQ(line.pBoxes->m_Arrived.size(), 2u);
    EXPECT_TRUE(line.pPalletManager->m_Loads.empty());
    line.model.Step(40);
    ASSERT_EQ(line.pBoxes->m_Arrived.size(), 3u);
    std::vector<int> marks;
    for (CGLElement* pBox : line.pBoxes->m_Arrived)
    {
        marks.push_back(pBox->IsLoadMark2());
        EXPECT_EQ(pBox->GetBarCode(), "PAL");
    }
    EXPECT_EQ(marks, (std::vector<int>{0, 0, 1}));
    EXPECT_TRUE(line.pLoad->GetWorkList().empty());
    EXPECT_FALSE(line.pLoad->HasBit(CSection::LOAD_BEING_UNLOADED));
    EXPECT_EQ(line.pPalletManager->m_Loads, std::vector<std::string>{"PALLET"});
    line.model.Step(40);
    EXPECT_EQ(line.pExit->m_Arrived, CElementList{line.pLoad});
    EXPECT_EQ(line.pBoxManager->m_Loads.size(), 3u);
}

TEST(CGLPalDepalSectionConveyer, WithoutANextElementNoBoxLeavesAndRequestsGoOnce)
{
    CDepalletLine line(2);
    UnlinkElementFrom(line.pSection->GetMarker(), line.pBoxes);
    line.model.Step(200);
    EXPECT_TRUE(line.pBoxes->m_Arrived.empty());
    EXPECT_EQ(line.pBoxManager->m_Loads, (std::vector<std::string>{"B1", "B2"}));
    EXPECT_EQ(line.pSection->GetUnloadList().size(), 2u);
    EXPECT_EQ(line.pLoad->GetWorkList().size(), 3u);
    EXPECT_TRUE(line.pExit->m_Arrived.empty());
    // A set-aside box that leaves by another way (deleted here) drops out of the unload list.
    CGLElement* pGone = line.pLoad->GetWorkList().front();
    line.model.m_doc.RemoveElement(pGone, 1);
    EXPECT_EQ(line.pSection->GetUnloadList(), CElementList{line.pLoad->GetWorkList().front()});
}

TEST(CGLPalDepalSectionConveyer, BadUnloadCountsStopTheRunAndUnloadNothing)
{
    struct Case
    {
        int nCount;
        int nStock; // pieces of a pallet of loose goods; 0: a plain pallet of three boxes
        const char* pszMessage;
    };
    for (const Case& c : {Case{5, 0, "MULTI_FUNCTION_ST_1 指定的卸货数(5)不存在于托盘(3)上。"},
                          Case{-1, 0, "MULTI_FUNCTION_ST_1 指定的卸货数(-1)异常。"},
                          Case{0, -1, "[MULTI_FUNCTION_ST_1]无限库存不能全部卸货。"},
                          Case{4, 3, "MULTI_FUNCTION_ST_1 指定的卸货数(4)不存在于托盘(3)上。"}})
    {
        CScopedMessageRecorder messages;
        CDepalletLine line(c.nCount,
                           c.nStock != 0 ? LooseGoods(c.nStock) : CDepalletLine::CPalletMaker());
        line.model.Step(67);
        EXPECT_FALSE(line.model.m_doc.IsRunning()) << c.pszMessage;
        EXPECT_TRUE(messages.Contains(c.pszMessage)) << c.pszMessage;
        EXPECT_TRUE(line.pBoxes->m_Arrived.empty());
        EXPECT_TRUE(line.pBoxManager->m_Loads.empty());
        EXPECT_TRUE(line.pSection->GetUnloadList().empty());
        EXPECT_FALSE(line.pSection->IsPalletCompleted());
        EXPECT_FALSE(line.pLoad->HasBit(CSection::LOAD_BEING_UNLOADED));
        // Resumed, the run stops on the same error again within a work interval (2 s), and still
        // nothing is unloaded.
        messages.Clear();
        line.model.m_doc.StartSimulation();
        for (int i = 0; i < 41 && line.model.m_doc.IsRunning(); ++i)
            line.model.m_doc.SimulationStep();
        EXPECT_FALSE(line.model.m_doc.IsRunning()) << c.pszMessage;
        EXPECT_TRUE(messages.Contains(c.pszMessage)) << c.pszMessage;
        EXPECT_TRUE(line.pBoxes->m_Arrived.empty());
        EXPECT_TRUE(line.pSection->GetUnloadList().empty());
        EXPECT_FALSE(line.pLoad->HasBit(CSection::LOAD_BEING_UNLOADED));
    }
}

// A box that the marker's next element has no place for stays first in the unload list: nothing
// leaves the pallet while the conveyor there is stopped, and once it runs again the first box is
// the first to come, at the latest a work interval later, the others after it one per interval.
TEST(CGLPalDepalSectionConveyer, ARefusedBoxStaysFirstAndGoesWhenThereIsRoomAgain)
{
    CDepalletLine line(0);
    UnlinkElementFrom(line.pSection->GetMarker(), line.pBoxes);
    CGLConveyer* pOut = line.model.AddConveyer("OUT", 4.0f);
    line.model.Link(line.pSection->GetMarker(), pOut);
    pOut->SetPower(0); // stopped: it offers no room
    line.model.Step(200);
    EXPECT_TRUE(pOut->GetWorkList().empty());
    ASSERT_EQ(line.pSection->GetUnloadList().size(), 3u);
    EXPECT_EQ(line.pSection->GetUnloadList().front()->GetName(), "B1");
    EXPECT_EQ(line.pLoad->GetWorkList().size(), 3u);
    EXPECT_EQ(line.pBoxManager->m_Loads.size(), 3u); // the requests went once
    pOut->SetPower(1);
    int nFirst = -1;
    for (int i = 0; i < 41 && nFirst < 0; ++i)
    {
        line.model.Step();
        if (!pOut->GetWorkList().empty())
            nFirst = i;
    }
    ASSERT_GE(nFirst, 0) << "no box came within a work interval";
    EXPECT_EQ(pOut->GetWorkList().back()->GetName(), "B1");
    line.model.Step(40);
    ASSERT_EQ(pOut->GetWorkList().size(), 2u);
    EXPECT_EQ(pOut->GetWorkList().back()->GetName(), "B2");
    EXPECT_EQ(line.pSection->GetUnloadList().size(), 1u);
}

TEST(CGLPalDepalSectionConveyer, LooseGoodsGiveCartonsMadeByUnloading)
{
    CDepalletLine line(2, LooseGoods(5));
    line.model.Step(67 + 40);
    ASSERT_EQ(line.pBoxes->m_Arrived.size(), 2u);
    for (CGLElement* pCarton : line.pBoxes->m_Arrived)
    {
        EXPECT_TRUE(pCarton->HasBit(CSection::LOAD_MADE_BY_UNLOADING));
        EXPECT_EQ(pCarton->GetBatchID(), "LOT7");
        EXPECT_EQ(dynamic_cast<CGLBoxOfCarton*>(pCarton)->GetQuantity(), 1);
    }
    auto* pBara = dynamic_cast<CGLPalletOfBara*>(line.pLoad);
    EXPECT_EQ(pBara->CountProduct("P", ""), 3);
    EXPECT_EQ(line.pPalletManager->m_Loads, std::vector<std::string>{"BARA"});
}

// The job request for each set-aside carton names the marker as the one asking and carries the
// carton's batch, taken over from the pallet before the requests go out.
TEST(CGLPalDepalSectionConveyer, UnloadRequestsComeFromTheMarkerWithTheCartonsBatch)
{
    CDepalletLine line(2, LooseGoods(5));
    line.model.Step(67);
    const std::string strMarker = line.pSection->GetMarker()->GetName();
    EXPECT_EQ(line.pBoxManager->m_Requesters, (std::vector<std::string>{strMarker, strMarker}));
    EXPECT_EQ(line.pBoxManager->m_Batches, (std::vector<std::string>{"LOT7", "LOT7"}));
    line.model.Step(40);
    // The request about the emptied pallet comes from the section itself.
    EXPECT_EQ(line.pPalletManager->m_Requesters, std::vector<std::string>{"MULTI_FUNCTION_ST_1"});
}

// In the second last-box mode the last box is marked only when its pallet carries the mark.
TEST(CGLPalDepalSectionConveyer, TheLastBoxTakesThePalletsSecondMarkInTheSecondMode)
{
    for (const int bPalletMark : {0, 1})
    {
        CDepalletLine line(0);
        line.pSection->m_nLastBoxMarkMode = 2;
        dynamic_cast<CMarkedLoad*>(line.pLoad)->SetLoadMark2(bPalletMark);
        line.model.Step(67 + 80);
        ASSERT_EQ(line.pBoxes->m_Arrived.size(), 3u) << bPalletMark;
        std::vector<int> marks;
        for (CGLElement* pBox : line.pBoxes->m_Arrived)
            marks.push_back(pBox->IsLoadMark2());
        EXPECT_EQ(marks, (std::vector<int>{0, 0, bPalletMark})) << bPalletMark;
    }
}

// With the count taken from the pallet, a pallet of loose goods gives as many cartons as it asks
// for itself, whatever the section's own count.
TEST(CGLPalDepalSectionConveyer, APalletsOwnUnloadCountRulesWhenTheSectionTakesIt)
{
    struct Case
    {
        int nSource;
        int nExpected;
    };
    for (const Case& c : {Case{1, 2}, Case{0, 4}})
    {
        CDepalletLine line(4, LooseGoods(5));
        line.pSection->m_nUnloadCountSource = c.nSource;
        dynamic_cast<CGLPalletOfBara*>(line.pLoad)->SetDepalletizeCount(2);
        line.model.Step(67 + 200);
        EXPECT_EQ(line.pBoxes->m_Arrived.size(), static_cast<size_t>(c.nExpected)) << c.nSource;
        EXPECT_EQ(line.pBoxManager->m_Loads.size(), static_cast<size_t>(c.nExpected)) << c.nSource;
        EXPECT_EQ(line.pPalletManager->m_Loads, std::vector<std::string>{"BARA"}) << c.nSource;
    }
}

TEST(CGLPalDepalSectionConveyer, LooseGoodsLeaveTheStockOneByOneAsTheyAreHandedOver)
{
    CDepalletLine line(0, LooseGoods(3));
    auto* pBara = dynamic_cast<CGLPalletOfBara*>(line.pLoad);
    UnlinkElementFrom(line.pSection->GetMarker(), line.pBoxes);
    line.model.Step(100); // the unload list is built, but nothing can leave
    ASSERT_EQ(line.pSection->GetUnloadList().size(), 3u);
    EXPECT_EQ(line.pBoxManager->m_Loads.size(), 3u);
    EXPECT_EQ(pBara->CountProduct("P", ""), 3);
    EXPECT_EQ(pBara->GetWorkCount(), 3);
    line.model.Link(line.pSection->GetMarker(), line.pBoxes);
    std::vector<int> stock;
    for (size_t nArrived = 1; nArrived <= 3; ++nArrived)
    {
        for (int i = 0; i < 100 && line.pBoxes->m_Arrived.size() < nArrived; ++i)
            line.model.Step(1);
        ASSERT_EQ(line.pBoxes->m_Arrived.size(), nArrived);
        stock.push_back(pBara->CountProduct("P", ""));
    }
    EXPECT_EQ(stock, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(line.pPalletManager->m_Loads, std::vector<std::string>{"BARA"});
    EXPECT_EQ(line.pBoxManager->m_Loads.size(), 3u); // the requests went once
}

// A pallet of loose goods holding two products gives up the pieces of each, as many as it holds.
TEST(CGLPalDepalSectionConveyer, APalletOfLooseGoodsGivesUpThePiecesOfEachOfItsProducts)
{
    CDepalletLine line(
        0,
        [](CConveyerModel& model)
        {
            auto* pPallet = model.Add(new CGLPalletOfBara);
            pPallet->m_strName = "BARA";
            for (const auto& [pszProduct, nStock] : {std::pair{"P1", 3}, std::pair{"P2", 2}})
            {
                auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(model.m_doc.CreateBoxOfCarton());
                pCarton->SetProductCode(pszProduct);
                pCarton->SetQuantity(nStock);
                pCarton->SetBaraSize(0.1f, 0.1f, 0.1f);
                pCarton->SetBaraPieces(1);
                pPallet->AddBox(pCarton);
            }
            return pPallet;
        });
    auto* pBara = dynamic_cast<CGLPalletOfBara*>(line.pLoad);
    line.model.Step(67 + 300);
    std::map<std::string, int> pieces;
    for (CGLElement* pCarton : line.pBoxes->m_Arrived)
        ++pieces[dynamic_cast<CGLBoxOfCarton*>(pCarton)->GetProductCode()];
    EXPECT_EQ(pieces, (std::map<std::string, int>{{"P1", 3}, {"P2", 2}}));
    EXPECT_EQ(pBara->CountProduct("P1", ""), 0);
    EXPECT_EQ(pBara->CountProduct("P2", ""), 0);
}

TEST(CGLPalDepalSectionConveyer, AnUnlimitedStockStaysUnlimitedWhileCartonsLeave)
{
    CDepalletLine line(2, LooseGoods(-1));
    line.model.Step(67 + 40);
    EXPECT_EQ(line.pBoxes->m_Arrived.size(), 2u);
    EXPECT_EQ(dynamic_cast<CGLPalletOfBara*>(line.pLoad)->CountProduct("P", ""), -1);
}

// A carton keeps a completed flag as a pallet does: one that comes to a depalletizing section
// is broken down (nothing is on it) and its job request goes out before it leaves, and one that
// comes to a palletizing section waits at the centre for its boxes.
TEST(CGLPalDepalSectionConveyer, ACartonIsWorkedAsAPalletIs)
{
    const CDepalletLine::CPalletMaker carton = [](CConveyerModel& model)
    {
        CGLElement* pCarton = model.m_doc.CreateBoxOfCarton();
        pCarton->m_strName = "CARTON";
        return pCarton;
    };
    CDepalletLine depal(0, carton);
    depal.model.Step(200);
    EXPECT_EQ(depal.pPalletManager->m_Loads, std::vector<std::string>{"CARTON"});
    ASSERT_EQ(depal.pExit->m_Arrived.size(), 1u);
    EXPECT_EQ(depal.pExit->m_Arrived.front(), depal.pLoad);

    CPalletLine pal;
    pal.pSection->GetBranchLogic().SetFirstInUse(false);
    pal.pSection->GetBranchLogic().SetModeFlags(5 | 16); // an exit as soon as it is complete
    auto* pBranch = pal.model.Add(new CTestSink("BRANCH"));
    pal.pSection->SetBranchNextDevice(pBranch);
    pal.model.m_doc.RemoveElement(pal.pPallet, 1);
    CGLElement* pCarton = pal.model.m_doc.CreateBoxOfCarton();
    ASSERT_EQ(pal.pSection->AddBox(pCarton), 1);
    pal.model.Step(200);
    EXPECT_TRUE(pBranch->m_Arrived.empty());
    EXPECT_EQ(pCarton->GetParentDevice(), pal.pSection);
    EXPECT_TRUE(pal.pSection->IsAtCentre());
}

namespace
{
// A pal/depal record of an older version: the section conveyor's record, then the fields of
// that version with the discarded words and lists it carried.
std::vector<std::uint8_t> OldPalDepalRecord(int nVersion)
{
    CFixtureWriter w;
    w.BeginObject("CGLPalDepalSectionConveyer", 1);
    CGLSectionConveyer section;
    section.m_fLength = 2.5f;
    section.Serialize(w.m_ar);
    w.Int(nVersion);
    w.Float(3.0f);          // work interval
    for (int n : {4, 1, 2}) // count, work count, mode flags
        w.Int(n);
    if (nVersion < 4)
    {
        w.EmptyList();
        w.EmptyList();
    }
    if (nVersion < 5)
    {
        w.Int(9);
        w.Int(9);
    }
    CTimer timer;
    timer.SetLimit(3.0);
    timer.Serialize(w.m_ar);
    for (int n : {5, 2, 1}) // copied attributes, last-box mark mode, unload count source
        w.Int(n);
    if (nVersion < 4)
        w.Int(9);
    if (nVersion == 3 || nVersion == 4)
    {
        w.EmptyList();
        w.EmptyList();
    }
    if (nVersion >= 5)
    {
        CBranchLogic rules;
        rules.SetModeFlags(21);
        rules.Serialize(w.m_ar);
    }
    return w.Bytes();
}

// Places a section by its creation command and checks the size it is placed with (2.0 long, 1.2
// wide, 0.3 tall); the section, or null when none was placed.
CSection* PlaceSectionByItsCommand(CQoremuDoc& doc)
{
    EXPECT_TRUE(doc.OnCreationCommand(33729));
    doc.ExecutePlacement();
    CSection* p = FirstElementOf<CSection>(doc);
    if (p != nullptr)
    {
        EXPECT_FLOAT_EQ(p->GetLength(), 2.0f);
        EXPECT_FLOAT_EQ(p->GetWidth(), 1.2f);
        EXPECT_FLOAT_EQ(p->GetHeight(), 0.3f);
    }
    return p;
}
} // namespace

TEST(CGLPalDepalSectionConveyer, RecordsOfEveryVersionAreReadAndNewerOnesRefused)
{
    for (int nVersion = 1; nVersion <= 6; ++nVersion)
    {
        SCOPED_TRACE(nVersion);
        CArchive rd(OldPalDepalRecord(nVersion));
        if (nVersion == 6)
        {
            EXPECT_THROW(rd.ReadObject(RUNTIME_CLASS(CSection)), CArchiveException);
            for (const CObject* p : rd.GetLoadedObjects())
                delete p;
            continue;
        }
        std::unique_ptr<CObject> pObject(rd.ReadObject(RUNTIME_CLASS(CSection)));
        auto* p = dynamic_cast<CSection*>(pObject.get());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(rd.GetBytesLeft(), 0u);
        EXPECT_FLOAT_EQ(p->m_fLength, 2.5f);
        EXPECT_FLOAT_EQ(p->m_fWorkInterval, 3.0f);
        EXPECT_EQ(p->m_nDePalletCount, 4);
        EXPECT_EQ(p->m_nModeFlags, CSection::MODE_DEPALLETIZE);
        EXPECT_EQ(p->m_nCopyAttributes, 5);
        EXPECT_EQ(p->m_nLastBoxMarkMode, 2);
        EXPECT_EQ(p->m_nUnloadCountSource, 1);
        EXPECT_EQ(p->GetBranchLogic().GetModeFlags(), nVersion >= 5 ? 21 : 5);
        EXPECT_EQ(p->m_nPalDepalVersion, 5);
    }
}

// A section placed by its command is 2.0 long, 1.2 wide and 0.3 tall; its marker is a flat arrow
// of 0.5 x 0.3 x 0.06, blue (0, 0.2, 0.8) over the section in palletizing mode, red (1, 0, 0)
// further out in depalletizing mode, and it rides at the section's height.
TEST(CGLPalDepalSectionConveyer, PlacedSectionHasItsSizeAndAFlatMarkerOfTheModesColour)
{
    CQoremuDoc doc;
    doc.SetFixedPlacePoint(true, 1.0, 0.0, 2.0);
    CSection* p = PlaceSectionByItsCommand(doc);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetName().rfind("MULTI_FUNCTION_ST_", 0), 0u);
    struct
    {
        float fR, fG, fB, fY;
    } const aModes[] = {
        {0.0f, 0.2f, 0.8f, 0.5f}, // palletizing
        {1.0f, 0.0f, 0.0f, 1.0f}, // depalletizing
    };
    for (const auto& m : aModes)
    {
        SCOPED_TRACE(m.fY);
        CGLElement* pMarker = p->GetMarker();
        ASSERT_NE(pMarker, nullptr);
        EXPECT_EQ(pMarker->GetName().rfind("EDIT_IN_ARROW_", 0), 0u);
        EXPECT_FLOAT_EQ(pMarker->GetLength(), 0.5f);
        EXPECT_FLOAT_EQ(pMarker->GetWidth(), 0.3f);
        EXPECT_FLOAT_EQ(pMarker->GetHeight(), 0.06f);
        EXPECT_FLOAT_EQ(pMarker->m_fColor1R, m.fR);
        EXPECT_FLOAT_EQ(pMarker->m_fColor1G, m.fG);
        EXPECT_FLOAT_EQ(pMarker->m_fColor1B, m.fB);
        EXPECT_FLOAT_EQ(pMarker->GetLocalX(), 0.0f);
        EXPECT_FLOAT_EQ(pMarker->GetLocalY(), m.fY);
        EXPECT_FLOAT_EQ(pMarker->m_fPositionZ, 0.3f);
        p->CycleSectionForm();
    }
    // A height edited later is followed by the marker.
    p->CycleSectionForm(); // pass-through -> palletizing
    p->SetHeight(0.5f);
    doc.RefreshAllElements();
    ASSERT_NE(p->GetMarker(), nullptr);
    EXPECT_FLOAT_EQ(p->GetMarker()->m_fPositionZ, 0.5f);
}

// The first section made with a type-defaults file (missing, or without the section's keys)
// keeps its own size and writes that size, not the plain section's, as its type defaults.
TEST(CGLPalDepalSectionConveyer, FirstSectionWritesItsOwnSizeAsItsTypeDefaults)
{
    for (bool bFileThere : {false, true})
    {
        SCOPED_TRACE(bFileThere);
        CTempProfile profile;
        if (bFileThere)
            std::ofstream(profile.m_strPath) << "[Conveyer]\nSpeed=48.000000\n";
        CQoremuDoc doc;
        ASSERT_NE(PlaceSectionByItsCommand(doc), nullptr);
        const std::string strFile = profile.Read();
        const std::size_t nSection = strFile.find("[PalDepalSectionConveyer]");
        ASSERT_NE(nSection, std::string::npos);
        const std::string strText =
            strFile.substr(nSection, strFile.find("\n[", nSection + 1) - nSection);
        EXPECT_NE(strText.find("Length=2.000000"), std::string::npos) << strText;
        EXPECT_NE(strText.find("Width=1.200000"), std::string::npos) << strText;
        EXPECT_NE(strText.find("Height=0.300000"), std::string::npos) << strText;
        doc.CloseDocument();
    }
}

// The section keeps the kind of the connection point asked last, of an input or an output,
// whether or not its form has an end of that kind; the point itself is the section's.
TEST(CGLPalDepalSectionConveyer, KeepsTheKindOfTheConnectionPointAskedLast)
{
    CConveyerModel model;
    CSection* pSection = model.Add(new CSection);
    pSection->SetForm(0);
    CGLSectionConveyer plain;
    plain.SetSize(pSection->GetLength(), pSection->GetWidth(), pSection->GetHeight());
    plain.SetForm(0);
    struct
    {
        bool bInput;
        int nKind;
    } const aAsks[] = {{false, 1}, {true, 0}, {false, 0}, {true, 7}};
    for (const auto& a : aAsks)
    {
        SCOPED_TRACE(a.nKind);
        float x = 0.0f, z = 0.0f, y = 0.0f, px = 0.0f, pz = 0.0f, py = 0.0f;
        const int nAnswer = a.bInput ? pSection->GetInletEnd(a.nKind, &x, &z, &y)
                                     : pSection->GetPosition(a.nKind, &x, &z, &y);
        const int nPlain = a.bInput ? plain.GetInletEnd(a.nKind, &px, &pz, &py)
                                    : plain.GetPosition(a.nKind, &px, &pz, &py);
        EXPECT_EQ(pSection->GetLastPointKind2(), a.nKind);
        EXPECT_EQ(nAnswer, nPlain);
        EXPECT_FLOAT_EQ(x, px);
        EXPECT_FLOAT_EQ(y, py);
    }
}

// The section's own exit rules never pick a pallet's way: it keeps the exit it had until the
// branch rules decide at the centre.
TEST(CGLPalDepalSectionConveyer, APalletsArrivalLeavesTheExitToTheBranchRules)
{
    CConveyerModel model;
    auto* pSection = model.Add(new CSection);
    pSection->m_nForm = 1;
    pSection->ApplyForm();
    pSection->m_nBranchMode = 2; // the section's own rule: everything to the branch (3)
    pSection->m_nModeFlags = CSection::MODE_PASS;
    pSection->GetBranchLogic().SetFirstInUse(false); // no rule holds: the pallet waits
    auto* pPallet = model.Add(new CTestPallet("PALLET"));
    model.Start();
    const int nBefore = pSection->m_nExitSide;
    ASSERT_NE(nBefore, SECTION_END_MINUS_Z);
    ASSERT_EQ(pSection->AddBox(pPallet), 1);
    EXPECT_EQ(pSection->m_nExitSide, nBefore);
    model.Step(80);
    EXPECT_TRUE(pSection->IsAtCentre());
    EXPECT_TRUE(pSection->TestFormFlag(CSection::FLAG_WAIT_EXIT));
    EXPECT_EQ(pSection->m_nExitSide, nBefore);
}

// With the first rule list out of use and the rule set's "second holds" bit on, the form decides
// where a passing pallet leaves: forms 0 and 1 to their branch exit 3, forms 5 to 8 to exit 2
// (the next element for form 5, the branch for forms 6 to 8); forms 2 to 4 know only the first
// list and keep the pallet waiting at the centre.
TEST(CGLPalDepalSectionConveyer, TheFormDecidesWhereTheSecondRulesSendThePallet)
{
    enum EWhere
    {
        NEXT,
        BRANCH,
        STAYS
    };
    const EWhere expected[9] = {BRANCH, BRANCH, STAYS, STAYS, STAYS, NEXT, BRANCH, BRANCH, BRANCH};
    for (int nForm = 0; nForm < 9; ++nForm)
    {
        SCOPED_TRACE(nForm);
        CConveyerModel model;
        auto* pSection = model.Add(new CSection);
        pSection->m_nForm = nForm;
        pSection->ApplyForm();
        pSection->m_nModeFlags = CSection::MODE_PASS;
        pSection->GetBranchLogic().SetFirstInUse(false);
        pSection->GetBranchLogic().SetModeFlags(5 | 16);
        auto* pNext = model.Add(new CTestSink("NEXT"));
        auto* pBranch = model.Add(new CTestSink("BRANCH"));
        model.Link(pSection, pNext);
        pSection->SetBranchNextDevice(pBranch);
        auto* pPallet = model.Add(new CTestPallet("PALLET"));
        model.Start();
        ASSERT_EQ(pSection->AddBox(pPallet), 1);
        model.Step(200); // 10 s: far longer than the way over the section
        EXPECT_EQ(pNext->m_Arrived.size(), expected[nForm] == NEXT ? 1u : 0u);
        EXPECT_EQ(pBranch->m_Arrived.size(), expected[nForm] == BRANCH ? 1u : 0u);
        if (expected[nForm] == STAYS)
        {
            EXPECT_TRUE(pSection->IsAtCentre());
            EXPECT_TRUE(pSection->TestFormFlag(CSection::FLAG_WAIT_EXIT));
        }
    }
}

// A palletizing section saved in the step in which its pallet became ready for a box, while a
// box waits at the end of the conveyor that feeds the marker: opened again, it takes that box in
// the same step as the running model does (it had forgotten the pallet the boxes go onto, so the
// feeder found no room in the first step and the box came a step late).
TEST(CGLPalDepalSectionConveyer, ASectionSavedWhileItsPalletWaitsForABoxTakesItAsTheRunDoes)
{
    CConveyerModel model;
    CGLConveyer* pFeeder = model.AddConveyer("FEEDER", 1.0f);
    auto* pSection = model.Add(new CSection);
    pSection->m_strName = "MULTI_FUNCTION_ST_1";
    std::vector<std::string> names;
    pSection->GetCreatedNames(names);
    ASSERT_NE(pSection->GetMarker(), nullptr);
    ASSERT_TRUE(ConnectElementsSimple(pFeeder, pSection->GetMarker(), 0, 0));
    auto* pPallet = model.Add(new CGLPallet);
    pPallet->m_strName = "PALLET";
    auto* pBox = model.Add(new CGLBox);
    pBox->m_strName = "BOX";
    model.Start();
    ASSERT_EQ(pSection->AddBox(pPallet), 1);
    ASSERT_EQ(pFeeder->AddBox(pBox), 1);
    int nSteps = 0;
    while (pSection->TestFormFlag(CSection::FLAG_PLACE_BLOCKED) && nSteps < 200)
    {
        model.Step();
        ++nSteps;
    }
    ASSERT_FALSE(pSection->TestFormFlag(CSection::FLAG_PLACE_BLOCKED));
    ASSERT_EQ(pBox->GetParentDevice(), pFeeder); // waiting at the end of the feeder

    CQoremuDoc again;
    std::string strError;
    ASSERT_TRUE(model.ReadBackRunning(again, strError)) << strError;
    again.StartSimulation();
    CGLElement* pBoxBack = again.FindElementByName("BOX");
    ASSERT_NE(pBoxBack, nullptr);
    // The box rides on over the feeder's end now; both copies put it on the pallet in one step.
    int nOnPallet = -1, nOnPalletBack = -1;
    for (int i = 0; i < 50 && (nOnPallet < 0 || nOnPalletBack < 0); ++i)
    {
        model.Step();
        again.SimulationStep();
        if (nOnPallet < 0 && pBox->GetParentDevice() == pPallet)
            nOnPallet = i;
        const CGLElement* pHolder = pBoxBack->GetParentDevice();
        if (nOnPalletBack < 0 && pHolder != nullptr && pHolder->GetName() == "PALLET")
            nOnPalletBack = i;
    }
    EXPECT_GE(nOnPallet, 0);
    EXPECT_EQ(nOnPalletBack, nOnPallet);
    again.CloseDocument();
}

// A depalletizing section saved after its first box has left, with two boxes still set aside
// (on a pallet, or taken from the stock of a pallet of loose goods): opened again, it hands them
// to the conveyor at the marker at the same steps as the running model does, and the pallet is
// emptied the same way.
TEST(CGLPalDepalSectionConveyer, ASectionSavedMidUnloadingHandsOutTheRestAsTheRunDoes)
{
    for (const bool bLooseGoods : {false, true})
    {
        SCOPED_TRACE(bLooseGoods ? "loose goods" : "boxes on a pallet");
        CConveyerModel model;
        auto* pSection = model.Add(new CSection);
        pSection->m_strName = "MULTI_FUNCTION_ST_1";
        pSection->m_nModeFlags = CSection::MODE_DEPALLETIZE;
        std::vector<std::string> names;
        pSection->GetCreatedNames(names);
        ASSERT_NE(pSection->GetMarker(), nullptr);
        pSection->m_nDePalletCount = bLooseGoods ? 3 : 0; // three cartons, or every box
        CGLConveyer* pOut = model.AddConveyer("OUT", 4.0f);
        ASSERT_TRUE(ConnectElementsSimple(pSection->GetMarker(), pOut, 0, 0));
        CGLElement* pPallet = nullptr;
        if (bLooseGoods)
            pPallet = LooseGoods(5)(model);
        else
        {
            auto* pLaid = model.Add(new CGLPallet);
            pLaid->m_strName = "BARA"; // one name for both pallets
            for (const char* pszBox : {"B1", "B2", "B3"})
            {
                auto* pBox = model.Add(new CGLBox);
                pBox->m_strName = pszBox;
                ASSERT_EQ(pLaid->AddBox(pBox), 1) << pszBox;
            }
            pPallet = pLaid;
        }
        model.Start();
        ASSERT_EQ(pSection->AddBox(pPallet), 1);
        for (int i = 0; i < 400 && pOut->GetWorkList().empty(); ++i)
            model.Step();
        ASSERT_EQ(pOut->GetWorkList().size(), 1u);
        ASSERT_EQ(pSection->GetUnloadList().size(), 2u);

        CQoremuDoc again;
        std::string strError;
        ASSERT_TRUE(model.ReadBackRunning(again, strError)) << strError;
        again.StartSimulation();
        auto* pSectionBack =
            dynamic_cast<CSection*>(again.FindElementByName("MULTI_FUNCTION_ST_1"));
        CGLElement* pOutBack = again.FindElementByName("OUT");
        CGLElement* pPalletBack = again.FindElementByName("BARA");
        ASSERT_NE(pSectionBack, nullptr);
        ASSERT_NE(pOutBack, nullptr);
        ASSERT_NE(pPalletBack, nullptr);
        EXPECT_EQ(pSectionBack->GetUnloadList().size(), 2u);
        std::vector<int> arrivals, arrivalsBack;
        for (int i = 0; i < 400 && (arrivals.size() < 2 || arrivalsBack.size() < 2); ++i)
        {
            model.Step();
            again.SimulationStep();
            if (pOut->GetWorkList().size() > arrivals.size() + 1)
                arrivals.push_back(i);
            if (pOutBack->GetWorkList().size() > arrivalsBack.size() + 1)
                arrivalsBack.push_back(i);
        }
        ASSERT_EQ(arrivals.size(), 2u);
        EXPECT_EQ(arrivalsBack, arrivals);
        EXPECT_EQ(pOutBack->GetWorkList().size(), 3u);
        EXPECT_TRUE(pSectionBack->GetUnloadList().empty());
        if (bLooseGoods)
        {
            EXPECT_EQ(dynamic_cast<CGLPalletOfBara*>(pPalletBack)->CountProduct("P", ""),
                      dynamic_cast<CGLPalletOfBara*>(pPallet)->CountProduct("P", ""));
            EXPECT_EQ(dynamic_cast<CGLPalletOfBara*>(pPallet)->CountProduct("P", ""), 2);
        }
        else
        {
            EXPECT_EQ(pOutBack->GetWorkList().back()->GetName(), "B3");
            EXPECT_TRUE(pPalletBack->GetWorkList().empty());
        }
        EXPECT_EQ(pSectionBack->IsPalletCompleted(), pSection->IsPalletCompleted());
        again.CloseDocument();
    }
}

// A pallet deleted while it waits at the centre takes its wait along: the next pallet is built or
// broken down as the first one was (the section kept the wait for an exit, or the turn hold, and
// let the next pallet stand at the centre untouched).
TEST(CGLPalDepalSectionConveyer, TheNextPalletIsWorkedWhenTheWaitingOneIsDeleted)
{
    {
        SCOPED_TRACE("palletizing, waiting for its exit");
        CPalletLine line(1);
        line.model.Step(70);
        ASSERT_TRUE(line.Offer(line.Box("B1")));
        line.model.Step(5);
        ASSERT_TRUE(line.pSection->TestFormFlag(CSection::FLAG_WAIT_EXIT));
        line.model.m_doc.RemoveElement(line.pPallet, 1);
        auto* pNext = line.model.Add(new CTestPallet("PALLET2"));
        ASSERT_EQ(line.pSection->AddBox(pNext), 1);
        line.model.Step(70); // at the centre after 1.25 s; the interval has long run out
        EXPECT_TRUE(line.pSection->IsAtCentre());
        EXPECT_TRUE(line.Offer(line.Box("B2")));
        EXPECT_EQ(pNext->GetWorkList().size(), 1u);
    }
    {
        SCOPED_TRACE("depalletizing, in its turn hold");
        CDepalletLine line(0);
        line.pSection->m_bHoldAtCentre = 1;
        line.pSection->m_fCycleTime = 100.0f; // from behind to the branch exit: a turn
        line.model.Step(200);
        ASSERT_EQ(line.pBoxes->m_Arrived.size(), 3u);
        ASSERT_TRUE(line.pSection->TestFormFlag(CSection::FLAG_TURN_HOLD));
        line.model.m_doc.RemoveElement(line.pLoad, 1);
        auto* pNext = line.model.Add(new CTestPallet("PALLET2"));
        for (const char* pszBox : {"B4", "B5"})
            pNext->AddBox(line.model.Add(new CMarkedLoad(pszBox)));
        ASSERT_EQ(line.pSection->AddBox(pNext), 1);
        line.model.Step(200);
        EXPECT_EQ(line.pBoxes->m_Arrived.size(), 5u);
        EXPECT_TRUE(pNext->GetWorkList().empty());
    }
}

// The reset of the run gives the work interval the section's own setting: the first box goes onto
// a pallet that came to the centre at 1.25 s only once that interval has passed there.
TEST(CGLPalDepalSectionConveyer, TheRunWorksWithTheSectionsOwnInterval)
{
    for (float fInterval : {2.0f, 3.0f})
    {
        SCOPED_TRACE(fInterval);
        CConveyerModel model; // steps of 0.05 s
        auto* pSection = model.Add(new CSection);
        pSection->m_strName = "MULTI_FUNCTION_ST_1";
        std::vector<std::string> names;
        pSection->GetCreatedNames(names);
        pSection->m_fWorkInterval = fInterval;
        model.m_doc.OnSimulationReset(); // the user's reset command
        auto* pPallet = model.Add(new CTestPallet("PALLET"));
        model.Start();
        ASSERT_EQ(pSection->AddBox(pPallet), 1);
        CGLElement* pMarker = pSection->GetMarker();
        auto offer = [&model, pMarker](const std::string& strName)
        {
            CGLElement* pBox = model.Add(new CMarkedLoad(strName));
            return pMarker->GetFreeRoom(nullptr, pBox) > 0.0f && pMarker->AddBox(pBox) == 1;
        };
        const int nReady = static_cast<int>(std::lround((1.25f + fInterval) / 0.05f));
        model.Step(nReady - 2);
        EXPECT_FALSE(offer("EARLY"));
        model.Step(2);
        EXPECT_TRUE(offer("B1"));
    }
}

// The reset of the run keeps only the mode of what a saved run left in the section's state, and
// the marker with it: a passing section has none, the other modes get one back.
TEST(CGLPalDepalSectionConveyer, TheResetKeepsTheModeAndItsMarker)
{
    struct
    {
        int nLeft, nAfter;
        bool bMarkerBefore, bMarkerAfter;
    } const aCases[] = {
        {CSection::MODE_PALLETIZE | 32 | 64 | 128, CSection::MODE_PALLETIZE | 4, false, true},
        {CSection::MODE_DEPALLETIZE | 4 | 8 | 128, CSection::MODE_DEPALLETIZE, false, true},
        {CSection::MODE_DEPALLETIZE | 32, CSection::MODE_DEPALLETIZE, true, true},
        {CSection::MODE_PASS | 4 | 128, CSection::MODE_PASS, true, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nLeft);
        CConveyerModel model;
        auto* pSection = model.Add(new CSection);
        std::vector<std::string> names;
        pSection->GetCreatedNames(names);
        CGLElement* pOld = pSection->GetMarker();
        ASSERT_NE(pOld, nullptr);
        if (!c.bMarkerBefore)
            model.m_doc.RemoveElement(pOld, 1);
        pSection->m_nModeFlags = c.nLeft;
        pSection->m_nWorkCount = 3;
        model.m_doc.OnSimulationReset();
        EXPECT_EQ(pSection->GetModeFlags(), c.nAfter);
        EXPECT_EQ(pSection->m_nWorkCount, 0);
        CGLElement* pMarker = pSection->GetMarker();
        EXPECT_EQ(pMarker != nullptr, c.bMarkerAfter);
        if (pMarker)
        {
            EXPECT_TRUE(model.m_doc.IsInElementList(pMarker));
            EXPECT_EQ(pMarker->GetParentDevice(), pSection);
        }
        if (c.bMarkerBefore && !c.bMarkerAfter)
        {
            EXPECT_FALSE(model.m_doc.IsInElementList(pOld));
        }
    }
}

// A pallet that the first rule list sends on has the stations of that list done on its way out:
// its pending station 2 is cleared before it reaches the next element.
TEST(CGLPalDepalSectionConveyer, APalletLeavesWithTheFirstListsStationsDone)
{
    CConveyerModel model;
    auto* pSection = model.Add(new CSection);
    pSection->m_nModeFlags = CSection::MODE_PASS;
    CBranchLogic& rules = pSection->GetBranchLogic();
    rules.SetFirstInUse(true);
    auto* pGroup = new CDepalRule;
    pGroup->m_nMode = 0;
    pGroup->AddRow({"R1", "", LoadResourceString(877), LoadResourceString(873), "2"});
    rules.GetRules(1).push_back(pGroup);
    auto* pNext = model.Add(new CTestSink("NEXT"));
    model.Link(pSection, pNext);
    auto* pPallet = dynamic_cast<CBASEWork*>(model.m_doc.CreatePallet());
    ASSERT_NE(pPallet, nullptr);
    pPallet->SetBranchCode("0010");
    model.Start();
    ASSERT_EQ(pSection->AddBox(pPallet), 1);
    model.Step(200);
    ASSERT_EQ(pNext->m_Arrived, CElementList{pPallet});
    EXPECT_EQ(pPallet->GetBranchCode(), "0000");
}

// The box count of a pallet: 0 sets no count, and the pallet is complete when it is full; a
// negative count takes no box at all.
TEST(CGLPalDepalSectionConveyer, ACountOfNoneFillsThePalletAndANegativeOneTakesNoBox)
{
    struct
    {
        int nCount;
        std::size_t nOnPallet;
        bool bCompleted;
    } const aCases[] = {{0, 2u, true}, {-1, 0u, false}, {3, 3u, true}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nCount);
        CConveyerModel model; // steps of 0.05 s
        auto* pSection = model.Add(new CSection);
        pSection->m_strName = "MULTI_FUNCTION_ST_1";
        std::vector<std::string> names;
        pSection->GetCreatedNames(names);
        pSection->m_nDePalletCount = c.nCount;
        auto* pPallet = model.Add(new CTwoBoxPallet("PALLET"));
        model.Start();
        ASSERT_EQ(pSection->AddBox(pPallet), 1);
        CGLElement* pMarker = pSection->GetMarker();
        model.Step(65); // at the centre at 1.25 s, ready for the first box at 3.25 s
        for (int i = 0; i < 4; ++i)
        {
            CGLElement* pBox = model.Add(new CMarkedLoad("B" + std::to_string(i)));
            if (pMarker->GetFreeRoom(nullptr, pBox) > 0.0f)
                pMarker->AddBox(pBox);
            model.Step(41); // the next interval
        }
        EXPECT_EQ(pPallet->GetWorkList().size(), c.nOnPallet);
        EXPECT_EQ(pSection->IsPalletCompleted(), c.bCompleted);
    }
}
