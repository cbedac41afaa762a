#include "devices/cranes/GLCrane.h"
#include "elements/EditLocation.h"
#include "tests/devices/cranes/CraneDrawView.h"
#include "tests/support/GlFeedback.h"
#include "tests/support/RecordingViewServices.h"

#include <GL/gl.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace
{
// A crane of 2 x 10 x 5 cells of 1.1 m: body blue, platform red, racks white, pallets green.
class CraneDraw : public CCraneDrawView<CGLCrane>
{
protected:
    void SetUp() override
    {
        MakeCrane("CRANE_");
        m_pCrane->SetTrackMode(0);
        m_pCrane->m_nPalletDrawMode = 2;
    }
    CGLElement* Pallet(int nBank, int nBay, int nLevel)
    {
        CGLElement* p = m_doc.CreatePallet();
        p->m_nBank = nBank;
        p->m_nBay = nBay;
        p->m_nLevel = nLevel;
        p->SetColor1(0.0f, 1.0f, 0.0f);
        EXPECT_TRUE(nBank == 1 ? m_pCrane->AddRackPallet1(p) : m_pCrane->AddRackPallet2(p));
        return p;
    }
};
} // namespace

TEST_F(CraneDraw, PlatformStandsAtTheTravelAndLiftPositions)
{
    m_pCrane->m_bRack1Visible = m_pCrane->m_bRack2Visible = 0;
    m_pCrane->SetPositions(3.0f, 2.0f);
    Render(false);
    // The platform reaches 1.2 from the carriage at 3.0 toward the origin; its top is at
    // lift + base height = 2.13.
    EXPECT_GT(Count('R', 1.9, 2.9, 1.9, 2.1), 100);
    EXPECT_EQ(Count('R', kViewLow, 1.7, kViewLow, kViewHigh), 0);
    EXPECT_EQ(Count('R', 3.1, kViewHigh, kViewLow, kViewHigh), 0);
    EXPECT_EQ(Count('R', kViewLow, kViewHigh, kViewLow, 1.75), 0);
    EXPECT_EQ(Count('R', kViewLow, kViewHigh, 2.2, kViewHigh), 0);
    // The masts (blue) stand at either end of it.
    EXPECT_GT(Count('B', 3.02, 3.13, 0.5, 1.5), 0);
    EXPECT_GT(Count('B', 1.67, 1.78, 0.5, 1.5), 0);
    m_pCrane->SetPositions(0.5f, 0.5f);
    Render(false);
    EXPECT_EQ(Count('R', 1.9, 2.9, 1.9, 2.1), 0);
    EXPECT_GT(Count('R', -0.6, 0.4, 0.4, 0.6), 0);
}

// Form 2 of 1 gives the crane one mast, at the far end of the platform; any other value two,
// one at either end.
TEST_F(CraneDraw, FormTwoOfOneStandsTheCraneOnOneMastAtTheFarEnd)
{
    m_pCrane->m_bRack1Visible = m_pCrane->m_bRack2Visible = 0;
    m_pCrane->SetPositions(3.0f, 2.0f);
    for (const int nForm2 : {0, 1, 2})
    {
        SCOPED_TRACE(nForm2);
        m_pCrane->m_nForm2 = nForm2;
        Render(false);
        EXPECT_EQ(Count('B', 3.02, 3.13, 0.5, 1.5) > 0, nForm2 != 1); // at the carriage
        EXPECT_GT(Count('B', 1.67, 1.78, 0.5, 1.5), 0);               // past the platform
        EXPECT_EQ(Count('B', 1.85, 2.95, 0.5, 1.5), 0);               // nothing in between
    }
}

TEST_F(CraneDraw, RackSidesAndPalletsFollowBankCountAndDrawMode)
{
    Pallet(1, 2, 1);
    Pallet(2, 4, 1);
    struct SCase
    {
        int nBanks;
        int nDrawMode;
        bool bSide1, bSide2, bPallets;
    };
    for (const SCase& c : {SCase{2, 2, true, true, true}, SCase{1, 2, true, false, true},
                           SCase{2, 0, true, true, false}})
    {
        SCOPED_TRACE(c.nBanks * 10 + c.nDrawMode);
        m_pCrane->SetBankCount(c.nBanks);
        m_pCrane->m_nPalletDrawMode = c.nDrawMode;
        Render(true);
        // Side 1 at x = -1.15 and side 2 at +1.15, 11 m along the aisle.
        EXPECT_EQ(Count('W', -1.8, -0.6, 0.0, 4.5) > 0, c.bSide1);
        EXPECT_EQ(Count('W', 0.6, 1.8, 0.0, 4.5) > 0, c.bSide2);
        // Bay 2 of side 1 is centred 1.65 along the aisle, bay 4 of side 2 at 3.85.
        EXPECT_EQ(Count('G', -1.5, -0.8, 1.3, 2.0) > 0, c.bPallets);
        EXPECT_EQ(Count('G', 0.8, 1.5, 3.5, 4.2) > 0, c.bPallets && c.nBanks == 2);
        EXPECT_EQ(Count('G', -1.5, -0.8, 2.3, 4.5), 0);
    }
}

// The rack frames follow the element's form and each side's visibility; a view that shows
// everything overrides the visibility of the plain frames (form 0) and of the pallets, not that
// of the braced frames (form 1); other forms draw no rack.
TEST_F(CraneDraw, RackFramesFollowTheFormTheVisibilityAndTheView)
{
    Pallet(1, 2, 1);
    Pallet(2, 4, 1);
    CRecordingViewServices view;
    SetElementViewServicesResolver(&ResolveRecordingView);
    struct SCase
    {
        int nForm, bRack1, bRack2;
        bool bShowAll;
        bool bFrame1, bFrame2, bPallets1, bPallets2;
    };
    for (const SCase& c : {SCase{0, 1, 0, false, true, false, true, false},
                           SCase{0, 0, 0, true, true, true, true, true},
                           SCase{1, 0, 1, true, false, true, true, true},
                           SCase{1, 1, 0, false, true, false, true, false},
                           SCase{2, 1, 1, false, false, false, true, true}})
    {
        SCOPED_TRACE(::testing::Message() << c.nForm << c.bRack1 << c.bRack2 << c.bShowAll);
        m_pCrane->m_nForm = c.nForm;
        m_pCrane->m_bRack1Visible = c.bRack1;
        m_pCrane->m_bRack2Visible = c.bRack2;
        view.m_bShowHidden = c.bShowAll;
        Render(true, view.AsView());
        // Frames at x = -1.15 and +1.15 beyond the pallets' bays; pallets in bays 2 and 4.
        EXPECT_EQ(Count('W', -1.8, -0.6, 0.0, 1.0) > 0, c.bFrame1);
        EXPECT_EQ(Count('W', 0.6, 1.8, 0.0, 1.0) > 0, c.bFrame2);
        EXPECT_EQ(Count('G', -1.5, -0.8, 1.3, 2.0) > 0, c.bPallets1);
        EXPECT_EQ(Count('G', 0.8, 1.5, 3.5, 4.2) > 0, c.bPallets2);
    }
    // Draw mode 0 draws no pallet, also in a view that shows everything.
    m_pCrane->m_nForm = 0;
    m_pCrane->m_nPalletDrawMode = 0;
    view.m_bShowHidden = true;
    Render(true, view.AsView());
    EXPECT_GT(Count('W', -1.8, -0.6, 0.0, 1.0), 0);
    EXPECT_EQ(Count('G', kViewLow, kViewHigh, kViewLow, kViewHigh), 0);
    SetElementViewServicesResolver(nullptr);
}

// The location boxes the user shows stand in the cells of their own bank's side: a crane of
// three bays shows them over its first 3.3 m only, and with one bank on side 1 only.
TEST_F(CraneDraw, ShownLocationBoxesStandInTheCellsOfTheirBank)
{
    m_pCrane->SetBayCount(3);
    m_pCrane->OnParametersChanged();
    m_doc.SelectElement(m_pCrane);
    struct SCase
    {
        int nBanks;
        bool bSide2;
    };
    for (const SCase& c : {SCase{2, true}, SCase{1, false}})
    {
        SCOPED_TRACE(c.nBanks);
        m_pCrane->SetBankCount(c.nBanks);
        m_pCrane->RestoreDisabledCells();
        m_pCrane->RebuildCells();
        ASSERT_TRUE(m_doc.OnCreationCommand(33593)); // shown
        ASSERT_EQ(m_pCrane->GetChildList().size(), static_cast<std::size_t>(c.nBanks * 3 * 5));
        Render(true);
        // Top view: side 1 at x = -1.15, side 2 at +1.15; bays 1-3 from 0 to 3.3 along the aisle.
        EXPECT_GT(Count('R', -1.6, -0.7, 0.1, 3.2), 100);
        EXPECT_EQ(Count('R', 0.7, 1.6, 0.1, 3.2) > 100, c.bSide2);
        EXPECT_EQ(Count('R', -1.6, -0.7, 3.4, kViewHigh), 0);
        EXPECT_EQ(Count('R', 0.7, 1.6, 3.4, kViewHigh), 0);
        ASSERT_TRUE(m_doc.OnCreationCommand(33593)); // hidden
        Render(true);
        EXPECT_EQ(Count('R', -1.6, -0.7, 0.1, 3.2), 0);
    }
}

// A location box the user marks (33595) shows in the box's second colour in its cell and tells
// the crane, which takes the cell out of use; unmarked (33594) it shows its first colour again
// and the cell is usable.
TEST_F(CraneDraw, AMarkedLocationBoxShowsItsSecondColourAndTheCraneTakesTheCellOutOfUse)
{
    m_pCrane->SetBayCount(3);
    m_pCrane->OnParametersChanged();
    m_doc.SelectElement(m_pCrane);
    ASSERT_TRUE(m_doc.OnCreationCommand(33593));
    CGLEditLocationBox* pTop = nullptr; // bank 1, bay 2, the top level: seen from above
    for (CGLElement* p : m_pCrane->GetChildList())
        if (p->m_nBank == 1 && p->m_nBay == 2 && p->m_nLevel == m_pCrane->GetLevelCount())
            pTop = dynamic_cast<CGLEditLocationBox*>(p);
    ASSERT_NE(pTop, nullptr);
    // Top view: side 1 at x = -1.15, bay 2 from 1.1 to 2.2 along the aisle.
    const auto colourOfBay2 = []
    {
        unsigned char rgb[3];
        const auto px = [](double d)
        { return static_cast<int>((d - kViewLow) / (kViewHigh - kViewLow) * kViewSize); };
        CTestGlContext::ReadPixel(px(-1.15), px(1.65), rgb);
        return std::vector<int>{rgb[0], rgb[1], rgb[2]};
    };
    struct
    {
        int bFlag; // the command's argument: 0 marks, 1 unmarks
        std::vector<int> colour;
        bool bUsable;
    } const aSteps[] = {{0, {102, 25, 25}, false}, {1, {204, 25, 25}, true}};
    for (const auto& step : aSteps)
    {
        SCOPED_TRACE(step.bFlag);
        m_doc.ClearSelection();
        m_doc.SelectElement(pTop);
        m_doc.OnSetLocationEditFlag(step.bFlag);
        EXPECT_EQ(pTop->GetEditFlags() & 1, step.bFlag == 0 ? 1 : 0);
        EXPECT_EQ(m_pCrane->IsCellUsable(1, 2, m_pCrane->GetLevelCount()), step.bUsable);
        m_doc.ClearSelection(); // a selected box shows grey
        Render(true);
        const std::vector<int> shown = colourOfBay2();
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(shown[static_cast<std::size_t>(i)],
                        step.colour[static_cast<std::size_t>(i)], 2);
    }
}

TEST_F(CraneDraw, PickNamesAreTheElementIds)
{
    CGLElement* pPallet = Pallet(1, 1, 1);
    m_pCrane->m_nPalletDrawMode = 1; // the pallet draws itself
    const std::set<unsigned> names = CapturePickNames([this] { Render(true); }, 4096);
    EXPECT_TRUE(names.count(static_cast<GLuint>(m_pCrane->m_nId)));
    for (GLuint n : names)
        EXPECT_TRUE(n == static_cast<GLuint>(m_pCrane->m_nId) ||
                    n == static_cast<GLuint>(pPallet->m_nId))
            << n;
}

// What the crane draws itself, its rack frames and the boxes standing for pallets, picks as the
// crane, whatever load or pallet drew itself before it; a pallet drawn in full picks as itself.
TEST_F(CraneDraw, RackFramesAndPalletBoxesPickAsTheCrane)
{
    CGLElement* pFull = Pallet(2, 2, 1);
    Pallet(2, 4, 1);
    m_doc.SelectElement(pFull); // draw mode 3 draws the selected pallet in full
    CGLElement* pLoad = m_doc.CreatePallet();
    const unsigned nCrane = static_cast<unsigned>(m_pCrane->GetId());
    const unsigned nFull = static_cast<unsigned>(pFull->GetId());
    struct SCase
    {
        const char* pszWhat;
        bool bPlatformLoad;
        int nDrawMode;
        double x, y; // top view: across the aisle, along it
        unsigned nName;
    };
    for (const SCase& c :
         {SCase{"side 1's frame, a load on the platform", true, 3, -1.7, 3.0, nCrane},
          SCase{"a box, a load on the platform", true, 2, 1.15, 3.85, nCrane},
          SCase{"a box after a pallet drawn in full", false, 3, 1.15, 3.85, nCrane},
          SCase{"the pallet drawn in full", false, 3, 1.15, 1.65, nFull}})
    {
        SCOPED_TRACE(c.pszWhat);
        if (c.bPlatformLoad && m_pCrane->GetPlatformLoad() == nullptr)
            ASSERT_TRUE(m_pCrane->AddBox(pLoad));
        else if (!c.bPlatformLoad)
            m_pCrane->SetCraneMode(0); // forgets the platform load
        m_pCrane->m_nPalletDrawMode = c.nDrawMode;
        EXPECT_EQ(PickNamesAt(true, c.x, c.y), std::set<unsigned>{c.nName});
    }
}

// Drawing reads the model only: a crane drawn after every sub-step stores the same pallets the
// same way as one that is never drawn.
TEST_F(CraneDraw, DrawnAndUndrawnCranesRunAlike)
{
    struct SState
    {
        float fTravel, fLift, fFork;
        int nMode, nForkState, nStored;
        bool operator==(const SState&) const = default;
    };
    auto run = [this](bool bDraw)
    {
        CGLCrane& crane = *m_pCrane;
        crane.SetTrackMode(1);
        crane.SetPositions(1.0f, 1.0f);
        crane.m_nPalletDrawMode = 1;
        std::vector<SState> states;
        for (int nBay : {3, 7, 9})
        {
            CGLElement* p = m_doc.CreatePallet();
            p->SetLocation(2, nBay, nBay % 5 + 1);
            EXPECT_TRUE(crane.AddBox(p));
            for (int i = 0; i < 3000 && !crane.IsIdle(); ++i)
            {
                crane.TransferStep(0.05f, 0, nullptr);
                if (bDraw)
                    Render(i % 2 == 0);
                states.push_back({crane.GetTravelPosition(), crane.GetLiftPosition(),
                                  crane.GetForkPosition(), crane.GetCraneMode(),
                                  crane.GetForkState(), crane.CountRackPallets(2)});
            }
        }
        EXPECT_EQ(crane.CountRackPallets(2), 3);
        crane.ClearRack();
        return states;
    };
    const std::vector<SState> undrawn = run(false);
    const std::vector<SState> drawn = run(true);
    ASSERT_GT(undrawn.size(), 100u);
    EXPECT_TRUE(drawn == undrawn);
}
