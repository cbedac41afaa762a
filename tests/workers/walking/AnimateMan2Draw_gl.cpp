#include "devices/loads/Box.h"
#include "tests/devices/conveyors/TopViewKit.h"
#include "tests/support/ModelPartCheck.h"
#include "workers/walking/GLAnimateMan2.h"

#include <gtest/gtest.h>

namespace
{
// Hands its load out right where the figure stands, so the figure only reaches for it.
class CHere : public CGLElement
{
public:
    void GetEndFacing(CGLElement*, float* pX, float* pZ, float* pY) override
    {
        *pX = *pZ = *pY = 0.0f;
    }
    void GetLabelPosition2(float* pX, float* pZ, float* pY) override { *pX = *pZ = *pY = 0.0f; }
};
} // namespace

// Seen from above: each built-in form draws its figure, and the load it has taken with it.
TEST(AnimateMan2Draw, EachFormDrawsItsFigureAndTheHeldLoad)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    const CTopView view(3.0);
    for (const int nForm : {0, 1, 2, 3})
    {
        SCOPED_TRACE(nForm);
        CGLAnimateMan2 man;
        man.SetScriptFileName(""); // never a script: the automatic mode
        man.m_nForm = nForm;
        man.m_fRotationZ = 0.0f;
        view.Render(man);
        const int nBody = kTopViewSize * kTopViewSize - view.Count('K');
        EXPECT_GT(nBody, 50);
        EXPECT_EQ(view.Count('B'), 0);

        CHere here;
        CGLBox box;
        box.SetColor1(0.0f, 0.0f, 1.0f);
        box.SetLength(0.5f);
        box.SetWidth(0.5f);
        box.SetHeight(0.3f);
        man.GetFreeRoom(&here, &box);
        for (int i = 0; i < 100 && man.GetMotionState() != CGLAnimateMan2::STATE_READY_TO_TAKE; ++i)
            man.TransferStep(0.05f, 0, nullptr);
        ASSERT_EQ(man.AddBox(&box), 1);
        view.Render(man);
        EXPECT_GT(view.Count('B'), 100);
        // The figure is drawn as before around it.
        EXPECT_GT(kTopViewSize * kTopViewSize - view.Count('K') - view.Count('B'), nBody / 2);
        man.OnElementDeleted(&box);
    }
}

// Seen from the side (screen y = height): the lift trucks of forms 1 and 2 stand under a mast
// of 2 m, whose top bar lies 2.12 to 2.22 m above the floor, above everything else.
TEST(AnimateMan2Draw, TheLiftTruckFormsStandUnderAMastOfTwoMetres)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    const CTopView view(3.0);
    auto drawn = [&](double y0, double y1)
    {
        int n = 0;
        for (const char c : {'?', 'Y', 'R', 'G', 'B'})
            n += view.CountIn(c, -2.9, 2.9, y0, y1);
        return n;
    };
    for (const int nForm : {1, 2})
    {
        SCOPED_TRACE(nForm);
        CGLAnimateMan2 man;
        man.SetScriptFileName("");
        man.m_nForm = nForm;
        man.m_fRotationZ = 0.0f;
        view.RenderSide(man);
        EXPECT_GT(drawn(2.14, 2.2), 6); // a bar 0.1 m across at the least
        EXPECT_EQ(drawn(2.25, 2.9), 0);
    }
}

namespace
{
// A held load that notes where it is drawn: the origin of the frame it is drawn in.
class CHeldDrawnPlace : public CGLElement
{
public:
    void Draw(CQoremuView* /*pView*/) const override
    {
        float m[16] = {};
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        m_afAt[0] = m[12]; // floor X
        m_afAt[1] = m[13]; // height
        m_afAt[2] = m[14]; // floor Y
    }
    mutable float m_afAt[3] = {};
};
} // namespace

// The anchor that a hoist crane adds to the figure's place to reach the held load is where each
// built-in form draws that load: in the hands, on the forks of the trucks; a figure of its own
// shape (form -1 here: child elements) holds it at the box offsets. The lift trucks of forms 1
// and 2 draw the load at the figure's scale, so they are compared at scale 1.
TEST(AnimateMan2Draw, TheLoadAnchorOfEachFormIsWhereTheLoadIsDrawn)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    for (const int nForm : {0, 1, 2, 3, -1})
        for (const float fHeading : {0.0f, 90.0f, -60.0f})
            for (const float fScale : {1.0f, 2.0f})
            {
                if ((nForm == 1 || nForm == 2) && fScale != 1.0f)
                    continue;
                SCOPED_TRACE(testing::Message()
                             << "form " << nForm << " heading " << fHeading << " scale " << fScale);
                CGLAnimateMan2 man;
                CGLElement shape;
                if (nForm < 0)
                    man.m_ChildList.push_back(&shape);
                man.SetScriptFileName(""); // the automatic mode
                man.m_nForm = nForm;
                man.m_fScale = fScale;
                man.SetBoxXPosn(0.1f);
                man.SetBoxYPosn(0.2f);
                man.SetBoxZPosn(0.3f);
                man.m_fRotationZ = 0.0f;
                CHere here;
                CHeldDrawnPlace load;
                load.SetLength(0.8f);
                man.GetFreeRoom(&here, &load);
                for (int i = 0;
                     i < 100 && man.GetMotionState() != CGLAnimateMan2::STATE_READY_TO_TAKE; ++i)
                    man.TransferStep(0.05f, 0, nullptr);
                ASSERT_EQ(man.AddBox(&load), 1);
                man.SetLocalX(0.0f);
                man.m_fPositionY = 0.0f;
                man.m_fRotationZ = fHeading;
                glMatrixMode(GL_MODELVIEW);
                glLoadIdentity();
                man.Draw(nullptr);
                float x = 0.0f, h = 0.0f, y = 0.0f;
                man.GetLoadAnchorOffset(&x, &h, &y);
                EXPECT_NEAR(x, load.m_afAt[0], 1e-3);
                EXPECT_NEAR(h, load.m_afAt[1], 1e-3);
                EXPECT_NEAR(y, load.m_afAt[2], 1e-3);
                man.OnElementDeleted(&load);
                man.m_ChildList.clear();
            }
}

// The low truck of form 3, seen in the truck's own frame (the worker's quarter turn and scale
// taken out again): its parts in their colours, the operator at 0.8 of the worker's size, and
// the held load alone (not the work list) at the tine tops, half a metre ahead, a quarter of its
// length further on in the model's units.
TEST(AnimateMan2Draw, TheLowTruckShowsItsPartsTheOperatorAndOnlyTheHeldLoad)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    const PartVec kGrey = {0.8, 0.8, 0.8}, kWheel = {0.5, 0.5, 0.5};
    const PartVec kC2 = {1, 0, 0}, kC3 = {0, 1, 0};
    const double kT = 1.0 / 3.0;
    CGLAnimateMan2 man;
    man.SetScriptFileName(""); // the automatic mode
    man.m_nForm = 3;
    man.m_fRotationZ = 0.0f;
    man.SetColor1(0, 0, 1);
    man.SetColor2(1, 0, 0);
    man.SetColor3(0, 1, 0);
    CHere here;
    CHeldDrawnPlace load, listed;
    load.SetLength(0.8f);
    man.GetFreeRoom(&here, &load);
    for (int i = 0; i < 100 && man.GetMotionState() != CGLAnimateMan2::STATE_READY_TO_TAKE; ++i)
        man.TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(man.AddBox(&load), 1);
    man.GetWorkList().push_back(&listed);
    man.SetLocalX(0.0f);
    man.m_fPositionY = 0.0f;
    man.m_fPositionZ = 0.0f;
    man.m_fRotationZ = 0.0f;
    man.m_fScale = 2.0f;
    const auto aPrims = CGlFeedback::Capture(
        [&]
        {
            glRotated(-90, 0, 1, 0);
            glScaled(0.5, 0.5, 0.5);
            man.Draw(nullptr);
        },
        true);
    std::vector<SModelPart> aParts = PartPair("side rail", 0.48, 0.6, 0, 0.0667, -1, kT, kGrey);
    aParts.push_back(PartWheel("front wheel", -0.5723, -0.48, 0, 0.2, 0.1, kWheel));
    aParts.push_back(PartWheel("front wheel", 0.5077, 0.6, 0, 0.2, 0.1, kWheel));
    for (const auto& part : PartPair("long tine", 0.36, 0.48, 0.0667, 0.1167, -1, 1, kC2))
        aParts.push_back(part);
    aParts.push_back(PartBox("low body", -0.6, 0.6, 0.0667, 0.1333, -1, -kT, kC3));
    aParts.push_back({SModelPart::prism,
                      "rear nose",
                      {0, 0.0667, 0},
                      {0, 0.1333, 0},
                      {0.6, -1, -0.6, -1, -0.2, -1.2, 0.2, -1.2},
                      kC3});
    for (const auto& part : PartPair("mast post", 0.48, 0.6, 0.0667, 2.0667, -kT, -0.2333, kGrey))
        aParts.push_back(part);
    aParts.push_back(PartBox("mast crossbar", -0.6, 0.6, 1.0667, 1.1467, -kT, -0.2533, kGrey));
    aParts.push_back(PartBox("mast top bar", -0.6, 0.6, 2.0667, 2.1667, -kT, -0.2333, kGrey));
    aParts.push_back(PartBox("platform", -0.48, 0.48, 0.0667, 0.1333, -kT, 0.1667, kGrey));
    for (const auto& str : MissingParts(aPrims, aParts))
        ADD_FAILURE() << str;
    EXPECT_GT(FigureHeadPoints(aPrims, {0, 0.1333, -0.8}, 0.8), 100u);
    EXPECT_NEAR(load.m_afAt[0], 0.0, 1e-4);
    EXPECT_NEAR(load.m_afAt[1], 0.1667, 1e-4);
    EXPECT_NEAR(load.m_afAt[2], 0.5 + 0.8 / 4.0 / 2.0, 1e-4);
    EXPECT_EQ(listed.m_afAt[1], 0.0f) << "the work list is not drawn";
    man.OnElementDeleted(&load);
    man.GetWorkList().clear();
}
