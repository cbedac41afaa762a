#include "devices/cranes/GLMultiCrane.h"
#include "elements/ElementDrawFrame.h"
#include "tests/devices/cranes/CraneDrawView.h"
#include "tests/support/RecordingViewServices.h"

#include <GL/gl.h>
#include <algorithm>
#include <gtest/gtest.h>

namespace
{
// A two-carriage crane of 1.1 m cells: body blue, platform red, racks white, forks green.
class MultiCraneDraw : public CCraneDrawView<CGLMultiCrane>
{
protected:
    void SetUp() override
    {
        MakeCrane("MULTI_");
        std::fill(std::begin(m_pCrane->m_Color5), std::end(m_pCrane->m_Color5), 0.0f);
        m_pCrane->m_Color5[1] = 1.0f;
        m_pCrane->m_fCraneArmHeight = 0.3f;
    }
};
// A load that draws a flat green strip along its own +x, 0.5 long, 0.3 above its place.
class CStripLoad : public CGLElement
{
public:
    void Draw(CQoremuView*) const override
    {
        glPushMatrix();
        ApplyElementPlacement(this);
        glColor3f(0.0f, 1.0f, 0.0f);
        glBegin(GL_QUADS);
        glVertex3f(0.0f, 0.3f, -0.05f);
        glVertex3f(0.0f, 0.3f, 0.05f);
        glVertex3f(0.5f, 0.3f, 0.05f);
        glVertex3f(0.5f, 0.3f, -0.05f);
        glEnd();
        glPopMatrix();
    }
};
} // namespace

// Platform 2's load is drawn one platform length behind platform 1's, turned by 90 degrees about
// the vertical (platform 1's is not turned), and both move with the mast.
TEST_F(MultiCraneDraw, PlatformTwoDrawsItsLoadTurnedOnePlatformBehind)
{
    m_pCrane->m_bRack1Visible = m_pCrane->m_bRack2Visible = 0;
    m_pCrane->m_fCranePlatformLength = 1.5f;
    m_pCrane->m_fCraneHeight = 0.0f; // no top box over the platforms in the top view
    m_pCrane->SetTrackMode(0);       // no fork drawn
    CStripLoad load1, load2;
    m_pCrane->m_pHeldObject2 = &load1;
    m_pCrane->m_pHeldObject1 = &load2;
    for (const float fTravel : {1.0f, 2.0f})
    {
        SCOPED_TRACE(fTravel);
        m_pCrane->SetPositions(fTravel, 1.0f);
        Render(true);
        // Top view, screen y = travel - L / 2 along the aisle: platform 1's load lies across
        // the aisle (x 0..0.5), platform 2's 1.5 further along it (y 0..0.5 on from its place).
        const double y1 = fTravel - 0.75, y2 = fTravel + 0.75;
        EXPECT_GT(Count('G', 0.1, 0.4, y1 - 0.02, y1 + 0.02), 0);
        EXPECT_EQ(Count('G', -0.5, -0.1, kViewLow, kViewHigh), 0);
        EXPECT_GT(Count('G', -0.02, 0.02, y2 + 0.1, y2 + 0.4), 0);
        EXPECT_EQ(Count('G', 0.1, 0.4, y2 - 0.02, y2 + 0.02), 0);
        EXPECT_EQ(Count('G', -0.02, 0.02, y1 + 0.1, y1 + 0.4), 0);
    }
    m_pCrane->m_pHeldObject1 = m_pCrane->m_pHeldObject2 = nullptr;
}

TEST_F(MultiCraneDraw, RackFramesStandForTheBanksOfTheRack)
{
    struct SCase
    {
        int bDouble, nForm, bVisible;
        bool bBanks12, bBanks34;
    };
    for (const SCase& c :
         {SCase{0, 0, 1, true, false}, SCase{1, 0, 1, true, true}, SCase{1, 1, 0, true, true},
          SCase{1, 0, 0, false, false}, SCase{0, 1, 0, false, false}})
    {
        SCOPED_TRACE(c.bDouble * 100 + c.nForm * 10 + c.bVisible);
        m_pCrane->SetDoubleRack(c.bDouble);
        m_pCrane->m_nForm = c.nForm;
        m_pCrane->m_bRack1Visible = m_pCrane->m_bRack2Visible = c.bVisible;
        m_pCrane->RebuildBaySections();
        Render(true);
        // Banks 1 and 2 at x = -/+1.15, banks 3 and 4 one cell width further out.
        EXPECT_EQ(Count('W', -1.5, -0.8, 0.0, 4.5) > 0, c.bBanks12);
        EXPECT_EQ(Count('W', 0.8, 1.5, 0.0, 4.5) > 0, c.bBanks12);
        EXPECT_EQ(Count('W', -2.6, -1.9, 0.0, 4.5) > 0, c.bBanks34);
        EXPECT_EQ(Count('W', 1.9, 2.6, 0.0, 4.5) > 0, c.bBanks34);
    }
}

// Without the double rack only banks 1 and 2 stand, frames and pallets alike, even with a bank
// count of four.
TEST_F(MultiCraneDraw, WithoutTheDoubleRackOnlyTwoBanksStandWhateverTheBankCount)
{
    m_pCrane->SetDoubleRack(1);
    m_pCrane->m_nPalletDrawMode = 2; // a box in the pallet's colour
    for (int nBank : {1, 3})
    {
        CGLElement* p = m_doc.CreatePallet();
        p->SetLocation(nBank, 2, 1);
        p->SetColor1(0.0f, 1.0f, 0.0f);
        ASSERT_TRUE(m_pCrane->AddRackPalletN(p, nBank));
    }
    m_pCrane->m_bDoubleRack = 0;
    ASSERT_EQ(m_pCrane->GetBankCount(), 4);
    m_pCrane->m_bRack1Visible = m_pCrane->m_bRack2Visible = 1;
    m_pCrane->SetShowMark1(1);
    for (int nForm : {0, 1})
    {
        SCOPED_TRACE(nForm);
        m_pCrane->m_nForm = nForm;
        m_pCrane->RebuildBaySections();
        Render(true);
        EXPECT_GT(Count('W', -1.5, -0.8, 0.0, 4.5), 0);
        EXPECT_GT(Count('W', 0.8, 1.5, 0.0, 4.5), 0);
        EXPECT_EQ(Count('W', -2.6, -1.9, kViewLow, kViewHigh), 0);
        EXPECT_EQ(Count('W', 1.9, 2.6, kViewLow, kViewHigh), 0);
        // Bank 1's pallet is drawn, bank 3's is not.
        EXPECT_GT(Count('G', -1.5, -0.8, 1.3, 2.0), 0);
        EXPECT_EQ(Count('G', -2.6, -1.9, kViewLow, kViewHigh), 0);
    }
}

TEST_F(MultiCraneDraw, TwoMastsAndTwoForksOnAPlatformOfTwoPlaces)
{
    m_pCrane->m_bRack1Visible = m_pCrane->m_bRack2Visible = 0;
    m_pCrane->m_fCranePlatformLength = 1.5f;
    m_pCrane->m_fCraneColumnDiameter = 0.2f;
    m_pCrane->SetTrackMode(1);
    m_pCrane->SetPositions(2.0f, 1.0f);
    Render(false);
    // Masts at Z = -1.6 and +1.6 from the carriage: screen x 3.6 and 0.4.
    EXPECT_GT(Count('B', 3.55, 3.65, 2.0, 3.0), 0);
    EXPECT_GT(Count('B', 0.35, 0.45, 2.0, 3.0), 0);
    EXPECT_EQ(Count('B', 0.6, 3.4, 2.0, 3.0), 0);
    // The platform spans both places, 2 x 1.5 around the carriage; its top at lift + base.
    EXPECT_GT(Count('R', 0.6, 3.4, 0.9, 1.1), 0);
    EXPECT_EQ(Count('R', kViewLow, 0.4, kViewLow, kViewHigh), 0);
    EXPECT_EQ(Count('R', 3.6, kViewHigh, kViewLow, kViewHigh), 0);
    // Fork 1 on the first place, fork 2 one platform length behind it.
    EXPECT_GT(Count('G', 1.1, 1.4, 1.15, 1.4), 0);
    EXPECT_GT(Count('G', 2.6, 2.9, 1.15, 1.4), 0);
    EXPECT_EQ(Count('G', 1.6, 2.4, kViewLow, kViewHigh), 0);
    // The second fork moves with its own extension: out of the side view's plane it stays.
    m_pCrane->m_fForkLift2 = 0.5f;
    Render(false);
    EXPECT_EQ(Count('G', 2.6, 2.9, 1.15, 1.4), 0);
    EXPECT_GT(Count('G', 2.6, 2.9, 1.65, 1.9), 0);
}

// The platform box spans both places, twice CranePlatformLength around the carriage, whatever
// platform count the crane's record holds.
TEST_F(MultiCraneDraw, ThePlatformSpansBothPlacesWhateverItsRecordedCount)
{
    m_pCrane->m_bRack1Visible = m_pCrane->m_bRack2Visible = 0;
    m_pCrane->m_fCranePlatformLength = 1.5f;
    m_pCrane->SetTrackMode(0); // no fork drawn
    m_pCrane->SetPositions(2.0f, 1.0f);
    for (int nCount : {2, 1})
    {
        SCOPED_TRACE(nCount);
        m_pCrane->m_nPlatformLengthWord = nCount;
        Render(false);
        // Side view, screen x = 2 - Z: platform 1's place 0.5..2, platform 2's 2..3.5.
        EXPECT_GT(Count('R', 0.6, 1.9, 0.9, 1.1), 0);
        EXPECT_GT(Count('R', 2.1, 3.4, 0.9, 1.1), 0);
        EXPECT_EQ(Count('R', kViewLow, 0.4, kViewLow, kViewHigh), 0);
        EXPECT_EQ(Count('R', 3.6, kViewHigh, kViewLow, kViewHigh), 0);
    }
}

// The pallets of every bank of the rack are drawn while PalletVisible is set; the draw mode says
// how.
TEST_F(MultiCraneDraw, StoredPalletsFollowPalletVisible)
{
    m_pCrane->SetDoubleRack(1);
    m_pCrane->m_nPalletDrawMode = 2; // a box in the pallet's colour
    for (int nBank : {1, 3})
    {
        CGLElement* p = m_doc.CreatePallet();
        p->SetLocation(nBank, 2, 1);
        p->SetColor1(0.0f, 1.0f, 0.0f);
        ASSERT_TRUE(m_pCrane->AddRackPalletN(p, nBank));
    }
    // The rack switches and the rack style touch the frames only: the pallets stay.
    struct SCase
    {
        int bPalletVisible, nDrawMode, bRacksVisible, nForm;
        bool bDrawn;
    };
    for (const SCase& c :
         {SCase{1, 2, 1, 0, true}, SCase{0, 2, 1, 0, false}, SCase{1, 0, 1, 0, false},
          SCase{1, 2, 0, 0, true}, SCase{1, 2, 1, 2, true}})
    {
        SCOPED_TRACE(c.bPalletVisible * 1000 + c.nDrawMode * 100 + c.bRacksVisible * 10 + c.nForm);
        m_pCrane->SetShowMark1(c.bPalletVisible);
        m_pCrane->m_nPalletDrawMode = c.nDrawMode;
        m_pCrane->m_bRack1Visible = m_pCrane->m_bRack2Visible = c.bRacksVisible;
        m_pCrane->m_nForm = c.nForm;
        Render(true);
        // Bay 2 is centred 1.65 along the aisle; bank 1 at x = -1.15, bank 3 a cell further out.
        EXPECT_EQ(Count('G', -1.5, -0.8, 1.3, 2.0) > 0, c.bDrawn);
        EXPECT_EQ(Count('G', -2.6, -1.9, 1.3, 2.0) > 0, c.bDrawn);
    }
}

// The base and the mast are lengthened by one platform length toward platform 2: one mast
// stands past platform 1 on a base reaching L + D + 0.3 beyond the carriage and L behind it; two
// masts stand one either side of the two places on a base of L + 2 D + 0.6 and L.
TEST_F(MultiCraneDraw, TheBaseAndTheMastsReachOnePlatformLengthTowardPlatformTwo)
{
    m_pCrane->m_bRack1Visible = m_pCrane->m_bRack2Visible = 0;
    m_pCrane->m_fCranePlatformLength = 1.5f;
    m_pCrane->m_fCraneColumnDiameter = 0.2f;
    m_pCrane->SetTrackMode(0);
    m_pCrane->SetPositions(2.0f, 1.0f);
    struct SCase
    {
        int nForm2;
        double dBaseFrom, dBaseTo; // screen x = 2 - Z
        bool bNearMast;            // the mast at Z = -1.6 (screen 3.6)
    };
    for (const SCase& c : {SCase{1, 0.0, 3.5, false}, SCase{0, 0.0, 4.0, true}})
    {
        SCOPED_TRACE(c.nForm2);
        m_pCrane->m_nForm2 = c.nForm2;
        Render(false);
        // The base, 0.13 high: from end to end and not beyond.
        EXPECT_GT(Count('B', c.dBaseFrom + 0.05, c.dBaseFrom + 0.15, 0.02, 0.1), 0);
        EXPECT_GT(Count('B', c.dBaseTo - 0.15, c.dBaseTo - 0.05, 0.02, 0.1), 0);
        EXPECT_EQ(Count('B', c.dBaseTo + 0.1, kViewHigh, 0.02, 0.1), 0);
        EXPECT_EQ(Count('B', kViewLow, c.dBaseFrom - 0.1, 0.02, 0.1), 0);
        // The mast at Z = L + D / 2 always, the one at -L - D / 2 with two masts.
        EXPECT_GT(Count('B', 0.35, 0.45, 2.0, 3.0), 0);
        EXPECT_EQ(Count('B', 3.55, 3.65, 2.0, 3.0) > 0, c.bNearMast);
    }
}

// A view that shows everything draws the stored pallets whatever PalletVisible says, but not the
// rack frames the visibility switches hide, in either rack style.
TEST_F(MultiCraneDraw, AViewShowingEverythingShowsThePalletsNotTheHiddenFrames)
{
    m_pCrane->SetDoubleRack(1);
    m_pCrane->m_nPalletDrawMode = 2;
    for (int nBank : {1, 3})
    {
        CGLElement* p = m_doc.CreatePallet();
        p->SetLocation(nBank, 2, 1);
        p->SetColor1(0.0f, 1.0f, 0.0f);
        ASSERT_TRUE(m_pCrane->AddRackPalletN(p, nBank));
    }
    m_pCrane->SetShowMark1(0);
    m_pCrane->m_bRack1Visible = m_pCrane->m_bRack2Visible = 0;
    CRecordingViewServices view;
    view.m_bShowHidden = true;
    SetElementViewServicesResolver(&ResolveRecordingView);
    for (int nForm : {0, 1})
    {
        SCOPED_TRACE(nForm);
        m_pCrane->m_nForm = nForm;
        m_pCrane->RebuildBaySections();
        Render(true, view.AsView());
        // Form 0 hides every frame by the switches; form 1 shows all four of a double rack.
        EXPECT_EQ(Count('W', -1.5, -0.8, 0.0, 1.0) > 0, nForm == 1);
        EXPECT_EQ(Count('W', 1.9, 2.6, 0.0, 1.0) > 0, nForm == 1);
        EXPECT_GT(Count('G', -1.5, -0.8, 1.3, 2.0), 0);
        EXPECT_GT(Count('G', -2.6, -1.9, 1.3, 2.0), 0);
    }
    SetElementViewServicesResolver(nullptr);
}
