#include "../../support/ModelFixtures.h"
#include "ConveyerTestKit.h"
#include "control/BranchLogic.h"
#include "devices/conveyors/GLPalDepalSectionConveyer.h"
#include "platform/Archive.h"

#include <gtest/gtest.h>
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

// A pallet that takes every box put on it.
class CTestPallet : public CMarkedLoad
{
public:
    explicit CTestPallet(const std::string& strName) : CMarkedLoad(strName, 1.0f) {}
    bool IsPallet() override { return true; }
    int AddBox(CGLElement* pBox) override
    {
        m_Boxes.push_back(pBox);
        return 1;
    }
    float GetFreeRoom(CGLElement*, CGLElement*) override { return 1.0f; }
    std::vector<CGLElement*> m_Boxes;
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
    EXPECT_EQ(line.pPallet->m_Boxes.size(), 5u);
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

TEST(CGLPalDepalSectionConveyer, PassThroughLetsThePalletGoWithoutBoxes)
{
    CPalletLine line;
    line.pSection->m_nModeFlags = CSection::MODE_PASS;
    line.pSection->GetBranchLogic().SetModeFlags(5 | 16); // form 0: the branch exit
    auto* pBranch = line.model.Add(new CTestSink("BRANCH"));
    line.pSection->SetBranchNextDevice(pBranch);
    line.model.Step(80);
    EXPECT_EQ(pBranch->m_Arrived.size(), 1u);
    EXPECT_TRUE(line.pPallet->m_Boxes.empty());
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
