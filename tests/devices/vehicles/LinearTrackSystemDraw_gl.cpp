#include "devices/loads/Pallet.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "tests/devices/conveyors/TopViewKit.h"
#include "tests/support/GlContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace
{
class LinearTrackSystemDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
        // Rows of 12 m along -Y, moved so that they run over the view from y -6 to 6.
        m_System.m_fPositionY = 6.0f;
        m_System.SetColor1(1.0f, 1.0f, 0.0f);
    }
    CGLLinearTrackSystem m_System;
};
} // namespace

TEST_F(LinearTrackSystemDraw, ASpanWithAPointOfBankTwoIsOpenOnThatRowOnly)
{
    m_System.Point(1).nSpan = 2;
    const CTopView view(7.0);
    view.Render(m_System);
    // The aisle faces of the rows at x -0.7 and 0.7; span 2 spans y -2..2, span 1 y -6..-2.
    EXPECT_EQ(view.At(-0.7, 0.0), 'Y');
    EXPECT_EQ(view.At(0.7, 0.0), 'K') << "the shipping point's span stays open";
    EXPECT_EQ(view.At(0.7, -4.0), 'Y');
    EXPECT_EQ(view.At(1.6, 0.0), 'Y') << "the outer face runs the whole row";
    EXPECT_EQ(view.At(0.0, 0.0), 'K') << "the aisle";
}

TEST_F(LinearTrackSystemDraw, PalletsAreBoxesInDrawModeTwoAndNothingInModeZero)
{
    CGLElement pallet;
    pallet.SetColor1(0.0f, 0.0f, 1.0f);
    pallet.SetBank(1);
    pallet.SetBay(2);
    pallet.SetLevel(1);
    ASSERT_TRUE(m_System.StoreInRack(&pallet));
    const CTopView view(7.0);
    // Three pallets of 1 m fit a span of 4 m: bay 2 stands 2 m down the row.
    m_System.SetPalletDrawMode(2);
    view.Render(m_System);
    EXPECT_EQ(view.At(-1.15, -4.0), 'B');
    EXPECT_EQ(view.At(1.15, -4.0), 'K');
    m_System.SetPalletDrawMode(0);
    view.Render(m_System);
    EXPECT_EQ(view.At(-1.15, -4.0), 'K');
    m_System.ClearRacks(1);
    pallet.SetParentLink(nullptr);
}

// In the mixed mode a pallet holding a load that is not held on it is a box of nine tenths of
// the cell; once every load on it is held it draws itself (here a pallet a tenth of a metre
// across, which leaves the box's edge empty).
TEST_F(LinearTrackSystemDraw, MixedModeDrawsABoxWhileAPalletsLoadIsNotHeld)
{
    CGLPallet pallet;
    pallet.SetColor1(0.0f, 0.0f, 1.0f);
    pallet.SetSize(0.1f, 0.1f, 0.1f);
    pallet.SetBank(1);
    pallet.SetBay(2);
    pallet.SetLevel(1);
    CGLElement carton;
    carton.SetLinkWord(0);
    pallet.GetWorkList().push_back(&carton);
    ASSERT_TRUE(m_System.StoreInRack(&pallet));
    m_System.SetPalletDrawMode(3);
    const CTopView view(7.0);
    view.Render(m_System);
    EXPECT_EQ(view.At(-1.15, -4.3), 'B') << "a box: the carton is not held";
    carton.SetLinkWord(1);
    view.Render(m_System);
    EXPECT_EQ(view.At(-1.15, -4.3), 'K') << "the small pallet itself";
    pallet.GetWorkList().clear();
    m_System.ClearRacks(1);
    pallet.SetParentLink(nullptr);
}

// Seen from the side along the aisle, a row whose bays outrun its spans (the span count was
// lowered and the bay count kept) has uprights at its two ends and at the boundary of its two
// spans, none where a third span would have ended.
TEST_F(LinearTrackSystemDraw, UprightsStandAtTheRowsEndsAndItsSpanBoundaries)
{
    m_System.m_fPositionY = 0.0f;
    m_System.m_fRotationZ = 90.0f; // the 12 m rows run from x 6 to x -6
    m_System.SetLocalX(6.0f);
    m_System.SetSpanCount(2);
    ASSERT_EQ(m_System.GetBayCount(), 12);
    const CTopView view(7.0);
    view.RenderSide(m_System);
    const double h = 0.75; // between the beams of levels 1 and 2
    EXPECT_EQ(view.At(6.0, h), 'Y') << "the near end";
    EXPECT_EQ(view.At(2.0, h), 'Y') << "the boundary of the two spans";
    EXPECT_EQ(view.At(-2.0, h), 'K') << "no third span";
    EXPECT_EQ(view.At(-6.0, h), 'Y') << "the far end of the bays";
    EXPECT_EQ(view.At(-6.0, 0.25), 'Y') << "the outer face's beam runs the whole row";
}
