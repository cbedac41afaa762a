#include "elements/CartModels.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementViewServices.h"
#include "elements/GLElement.h"
#include "elements/GLGroup.h"
#include "elements/PrimitiveSolids.h"
#include "geometry/GLSolids.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"
#include "tests/support/RecordingViewServices.h"

#include <GL/gl.h>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using Matrix = std::array<double, 16>;

using CTestView = CRecordingViewServices;

// An element drawn the way every element class draws: move, rotate, common frame, then a box
// of its own colour when the frame says so.
class CFramedElement : public CGLElement
{
public:
    explicit CFramedElement(float r = 1.0f, float g = 0.0f, float b = 0.0f,
                            std::vector<const CFramedElement*>* pOrder = nullptr)
        : m_pOrder(pOrder)
    {
        m_fColor1R = r, m_fColor1G = g, m_fColor1B = b;
    }

    void Draw(CQoremuView* pView) const override
    {
        ++m_nDraws;
        if (m_pOrder)
            m_pOrder->push_back(this);
        glPushMatrix();
        glTranslatef(GetLocalX(), m_fPositionZ, m_fPositionY);
        glRotatef(m_fRotationX, 1.0f, 0.0f, 0.0f);
        glRotatef(m_fRotationZ, 0.0f, 1.0f, 0.0f);
        glRotatef(m_fRotationY, 0.0f, 0.0f, 1.0f);
        m_atDraw = CurrentModelView();
        int bChildren = 0;
        int bShape = 0;
        DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
        if (bShape)
        {
            ++m_nShapes;
            glColor3f(m_fColor1R, m_fColor1G, m_fColor1B);
            DrawBox(0.5, 0.5, 0.5, 1);
        }
        glPopMatrix();
    }

    void AddChild(CGLElement* pChild)
    {
        if (m_pSlotArray == nullptr)
            m_pSlotArray = new CElementList;
        m_pSlotArray->push_back(pChild);
    }

    mutable int m_nDraws = 0;
    mutable int m_nShapes = 0;
    mutable Matrix m_atDraw{};
    std::vector<const CFramedElement*>* m_pOrder;
};

class CTestGroup : public CGLElement
{
public:
    int IsGroup() override { return 1; }
};

class ElementDrawFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent());
        SetElementViewServicesResolver(&ResolveRecordingView);
        glViewport(0, 0, 64, 64);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-2, 2, -2, 2, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override
    {
        SetElementViewServicesResolver(nullptr);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // The colour at a model point of the x axis (ortho -2..2 over 64 pixels).
    static std::array<int, 3> PixelAtX(double x, double y = 0.0)
    {
        unsigned char ab[3];
        CTestGlContext::ReadPixel(static_cast<int>((x + 2.0) * 16.0),
                                  static_cast<int>((y + 2.0) * 16.0), ab);
        return {ab[0], ab[1], ab[2]};
    }

    CTestView m_view;
};

void ExpectMatrixNear(const Matrix& a, const Matrix& b, double dTol = 1e-6)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], dTol) << "element " << i;
}

Matrix Translation(double x, double y, double z)
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

// Extents of everything drawn: lo and hi per axis.
struct SExtent
{
    std::array<double, 3> lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
    size_t nPrims = 0;
};

SExtent Extent(const std::vector<SFeedbackPrim>& aPrims)
{
    SExtent e;
    e.nPrims = aPrims.size();
    for (const auto& prim : aPrims)
        for (const auto& v : prim.m_aVertices)
            for (int k = 0; k < 3; ++k)
                e.lo[k] = std::min(e.lo[k], v.p[k]), e.hi[k] = std::max(e.hi[k], v.p[k]);
    return e;
}
} // namespace

TEST_F(ElementDrawFrame, PassTableDecidesShapeChildrenAndSavedMatrix)
{
    enum Pass
    {
        normal,
        completion,
        showHidden,
        translucent
    };
    struct
    {
        const char* pszCase;
        Pass ePass;
        unsigned nFlags;
        bool bMatrixKept;
        int nCode, bChildren, bShape;
        bool bKeptAfter;    // a matrix is kept for the translucent pass after the call
        bool bMatrixLoaded; // the current matrix is the kept one afterwards
    } const aCases[] = {
        {"completion pass", completion, ELEMENT_FLAG_TRANSLUCENT, false, 0, 1, 0, false, false},
        {"hidden shown: translucency ignored", showHidden, ELEMENT_FLAG_TRANSLUCENT, false, 0, 1, 1,
         false, false},
        {"translucent pass, matrix kept", translucent,
         ELEMENT_FLAG_TRANSLUCENT | ELEMENT_FLAG_SAVED_MATRIX, true, 3, 0, 1, true, true},
        {"translucent pass, bit 16 of a model without matrix", translucent,
         ELEMENT_FLAG_SAVED_MATRIX, false, 3, 0, 0, false, false},
        {"translucent pass, matrix without bit 16", translucent, ELEMENT_FLAG_TRANSLUCENT, true, 3,
         0, 1, true, true},
        {"translucent element held back", normal, ELEMENT_FLAG_TRANSLUCENT, false, 2, 1, 0, true,
         false},
        {"translucent part", normal, ELEMENT_FLAG_14, false, 1, 1, 1, true, false},
        {"plain element", normal, 0, false, 0, 1, 1, false, false},
    };
    const Matrix kept = Translation(1, 2, 3);
    const Matrix current = Translation(5, 0, 0);
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        m_view.m_bCompletion = c.ePass == completion;
        m_view.m_bShowHidden = c.ePass == showHidden;
        m_view.m_bTranslucent = c.ePass == translucent;
        CFramedElement element;
        element.SetFlagWord(0, c.nFlags);
        if (c.bMatrixKept)
        {
            element.m_pDrawnMatrix = new double[16];
            std::copy(kept.begin(), kept.end(), element.m_pDrawnMatrix);
        }
        glLoadMatrixd(current.data());
        int bChildren = -1;
        int bShape = -1;
        EXPECT_EQ(GetElementDrawPass(&element, m_view.AsView(), &bChildren, &bShape), c.nCode);
        EXPECT_EQ(bChildren, c.bChildren);
        EXPECT_EQ(bShape, c.bShape);
        EXPECT_EQ(element.m_pDrawnMatrix != nullptr, c.bKeptAfter);
        EXPECT_EQ(element.GetFlagWord(0), c.nFlags); // drawing leaves the saved flags alone
        ExpectMatrixNear(CurrentModelView(), c.bMatrixLoaded ? kept : current);
        // a matrix saved in the normal pass is the one current at the call
        if (c.ePass == normal && c.bKeptAfter)
        {
            ASSERT_NE(element.m_pDrawnMatrix, nullptr);
            Matrix saved{};
            std::copy(element.m_pDrawnMatrix, element.m_pDrawnMatrix + 16, saved.begin());
            ExpectMatrixNear(saved, current);
        }
    }
}

TEST_F(ElementDrawFrame, TranslucentElementDrawsChildrenNowAndItselfInTheTranslucentPass)
{
    CFramedElement parent(1, 0, 0);
    CFramedElement child(0, 1, 0);
    parent.SetLocalX(-1.0f);
    child.SetLocalX(2.0f); // relative to the parent: at +1
    parent.AddChild(&child);
    parent.SetTranslucent(true);
    parent.SetFlag20();

    // (the marker's arrows run along the axes through x = -1, y = 0: look beside them)
    parent.Draw(m_view.AsView());
    EXPECT_EQ(PixelAtX(-0.8, 0.2), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(PixelAtX(1.0), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(parent.m_nShapes, 0);
    EXPECT_EQ(child.m_nShapes, 1);
    EXPECT_EQ(m_view.m_aLabels.size(), 3u); // the large marker, outside the translucent pass

    // The translucent pass starts from another matrix; the element draws at the one it kept,
    // without its children, marker or labels.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_view.m_bTranslucent = true;
    m_view.m_aLabels.clear();
    glLoadIdentity();
    glTranslated(0.0, 1.5, 0.0);
    parent.Draw(m_view.AsView());
    EXPECT_EQ(PixelAtX(-0.8, 0.2), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(PixelAtX(1.0), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(parent.m_nShapes, 1);
    EXPECT_EQ(child.m_nDraws, 1);
    EXPECT_TRUE(m_view.m_aLabels.empty());
    // the matrix loaded for the element is popped with it
    ExpectMatrixNear(CurrentModelView(), Translation(0.0, 1.5, 0.0));
}

TEST_F(ElementDrawFrame, ShowingHiddenDevicesDrawsTranslucentElementsOpaqueAndOnce)
{
    CFramedElement parent(1, 0, 0);
    CFramedElement child(0, 1, 0);
    parent.SetLocalX(-1.0f);
    child.SetLocalX(2.0f);
    parent.AddChild(&child);
    parent.SetTranslucent(true);
    m_view.m_bShowHidden = true;

    parent.Draw(m_view.AsView());
    EXPECT_EQ(PixelAtX(-1.0), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(PixelAtX(1.0), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(parent.m_pDrawnMatrix, nullptr); // no matrix kept for a translucent pass

    m_view.m_bShowHidden = false;
    m_view.m_bTranslucent = true;
    parent.Draw(m_view.AsView());
    EXPECT_EQ(parent.m_nShapes, 1);
}

TEST_F(ElementDrawFrame, ChildrenAreDrawnInOrderAndNullEntriesSkipped)
{
    std::vector<const CFramedElement*> aOrder;
    CFramedElement parent(1, 1, 1, &aOrder);
    CFramedElement first(1, 0, 0, &aOrder);
    CFramedElement third(0, 0, 1, &aOrder);
    parent.AddChild(&first);
    parent.AddChild(nullptr);
    parent.AddChild(&third);

    parent.Draw(m_view.AsView());
    EXPECT_EQ(aOrder, (std::vector<const CFramedElement*>{&parent, &first, &third}));

    // In the completion pass the shapes are off but the children are still reached.
    aOrder.clear();
    m_view.m_bCompletion = true;
    parent.Draw(m_view.AsView());
    EXPECT_EQ(aOrder, (std::vector<const CFramedElement*>{&parent, &first, &third}));
    EXPECT_EQ(first.m_nShapes, 1);
}

TEST_F(ElementDrawFrame, ReachedMarkIsSetForTheCameraAndForTrackingElements)
{
    struct
    {
        const char* pszCase;
        bool bCamera, bTracking, bTranslucentPass;
    } const aCases[] = {
        {"camera element", true, false, false},
        {"tracking element", false, true, false},
        {"tracking element in the translucent pass", false, true, true},
        {"neither", false, false, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CFramedElement element;
        m_view.m_pCamera = c.bCamera ? &element : nullptr;
        m_view.m_bTranslucent = c.bTranslucentPass;
        if (c.bTracking)
            element.SetFlag12();
        element.Draw(m_view.AsView());
        EXPECT_EQ(element.m_bDrawnInFrame, c.bCamera || c.bTracking);
        EXPECT_FALSE(element.IsFlag17()); // a saved switch of derived classes: not drawing's
        // drawing keeps no frame of its own: the core computes world frames
        EXPECT_EQ(element.GetLocalFrame(), nullptr);
    }
}

TEST_F(ElementDrawFrame, LargeMarkerShowsInEveryPassButTheTranslucentOne)
{
    CFramedElement element;
    element.SetFlag20();
    m_view.m_bCompletion = true; // the shape itself is off
    const SExtent e = Extent(CGlFeedback::Capture([&] { element.Draw(m_view.AsView()); }));
    // three arrows of 3.0 with cones of 0.3
    EXPECT_NEAR(e.hi[0], 3.3, 1e-3);
    EXPECT_NEAR(e.hi[1], 3.3, 1e-3);
    EXPECT_NEAR(e.hi[2], 3.3, 1e-3);
    EXPECT_NEAR(e.lo[1], -0.05, 1e-3); // cone bases of radius 2t = 0.05
    EXPECT_EQ(element.m_nShapes, 0);

    m_view.m_bCompletion = false;
    m_view.m_bTranslucent = true;
    m_view.m_aLabels.clear();
    EXPECT_EQ(Extent(CGlFeedback::Capture([&] { element.Draw(m_view.AsView()); })).nPrims, 0u);
    EXPECT_TRUE(m_view.m_aLabels.empty());
}

TEST_F(ElementDrawFrame, LargeMarkerIsPickedUnderTheElementId)
{
    CFramedElement element;
    element.m_nId = 4711;
    element.SetFlag20();
    m_view.m_bCompletion = true; // no shape: only the marker can be hit
    GLuint aBuffer[64] = {};
    glSelectBuffer(64, aBuffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    element.Draw(m_view.AsView());
    const GLint nHits = glRenderMode(GL_RENDER);
    ASSERT_EQ(nHits, 1);
    EXPECT_EQ(aBuffer[0], 1u); // one name on the stack
    EXPECT_EQ(aBuffer[3], 4711u);
}

TEST_F(ElementDrawFrame, MarkerLabelsNameTheAxesAndKeepAFixedSize)
{
    struct
    {
        float fScale;
        double dLabelScale;
    } const aCases[] = {{1.0f, 0.3}, {2.0f, 0.15}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.fScale);
        CFramedElement element;
        element.m_fXScale = element.m_fYScale = element.m_fZScale = c.fScale;
        m_view.m_aLabels.clear();
        // The large marker is drawn by the frame, before the element's own scale applies, yet
        // its labels divide by the element's scale factors.
        element.SetFlag20();
        m_view.m_bCompletion = true; // the marker alone
        glLoadIdentity();
        element.Draw(m_view.AsView());
        ASSERT_EQ(m_view.m_aLabels.size(), 3u);
        const char* const apszTexts[] = {"X轴", "Y轴", "Z轴"};
        const double adAt[3][3] = {{3.6, 0, 0}, {0, 0, 3.6}, {0, 3.6, 0}};
        for (int i = 0; i < 3; ++i)
        {
            const auto& label = m_view.m_aLabels[static_cast<size_t>(i)];
            EXPECT_EQ(label.strFace, "SimSun");
            EXPECT_EQ(label.strText, apszTexts[i]);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(label.m[12 + k], adAt[i][k], 1e-5);
            EXPECT_NEAR(label.m[0], c.dLabelScale, 1e-6);
        }
    }
}

// A solid or a group scaled unequally along its three axes, with its Coordinate setting on:
// every label of its marker still stands upright at the one fixed size, whatever the scales.
TEST_F(ElementDrawFrame, MarkerLabelsOfUnequallyScaledSolidsAndGroupsKeepTheirShape)
{
    CGLCube cube;
    CGLSphere sphere;
    CGLGroup group;
    struct
    {
        const char* pszCase;
        CGLElement* pElement;
    } const aCases[] = {{"cube", &cube}, {"sphere", &sphere}, {"group", &group}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        c.pElement->SetCoordinate(1);
        c.pElement->SetXScale(1.0f);
        c.pElement->SetYScale(2.0f);
        c.pElement->SetZScale(4.0f);
        m_view.m_aLabels.clear();
        glLoadIdentity();
        c.pElement->Draw(m_view.AsView());
        ASSERT_EQ(m_view.m_aLabels.size(), 3u);
        for (const auto& label : m_view.m_aLabels)
            for (int nColumn = 0; nColumn < 3; ++nColumn)
                for (int nRow = 0; nRow < 3; ++nRow)
                    EXPECT_NEAR(label.m[static_cast<size_t>(4 * nColumn + nRow)],
                                nColumn == nRow ? 0.3 : 0.0, 1e-6)
                        << label.strText << " column " << nColumn << " row " << nRow;
    }
}

TEST_F(ElementDrawFrame, LabelsFaceTheViewerWhateverTheElementAndCameraAngles)
{
    CFramedElement element;
    element.m_fRotationX = 20.0f;
    element.m_fRotationZ = 35.0f;
    element.m_fRotationY = -50.0f;
    m_view.m_fAzimuth = 30.0f;
    m_view.m_fElevation = 15.0f;
    glLoadIdentity();
    glRotatef(element.m_fRotationX, 1, 0, 0);
    glRotatef(element.m_fRotationZ, 0, 1, 0);
    glRotatef(element.m_fRotationY, 0, 0, 1);
    DrawElementHighlight(&element, m_view.AsView(), 1.0f, 0.02f, 1);
    ASSERT_EQ(m_view.m_aLabels.size(), 3u);
    // Rotation part of every label: 0.3 x Ry(azimuth) x Rx(-elevation).
    glLoadIdentity();
    glScalef(0.3f, 0.3f, 0.3f);
    glRotatef(30.0f, 0, 1, 0);
    glRotatef(-15.0f, 1, 0, 0);
    const Matrix want = CurrentModelView();
    for (const auto& label : m_view.m_aLabels)
        for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
            EXPECT_NEAR(label.m[i], want[i], 1e-5) << label.strText << " element " << i;
}

TEST_F(ElementDrawFrame, CornerMarkerTurnsItsLabelsAndSwapsTheHorizontalNames)
{
    CFramedElement element;
    struct
    {
        int bXFirst;
        const char* pszAlongX;
        const char* pszAlongZ;
    } const aCases[] = {{1, "X轴", "Y轴"}, {0, "Y轴", "X轴"}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.bXFirst);
        m_view.m_aLabels.clear();
        glLoadIdentity();
        DrawCornerAxesMarker(&element, m_view.AsView(), 1.0f, 0.02f, 90.0f, c.bXFirst, 1);
        ASSERT_EQ(m_view.m_aLabels.size(), 3u);
        EXPECT_EQ(m_view.m_aLabels[0].strText, c.pszAlongX);
        EXPECT_EQ(m_view.m_aLabels[1].strText, c.pszAlongZ);
        EXPECT_EQ(m_view.m_aLabels[2].strText, "Z轴");
        // turned by -90 about y: the text's x runs along +z
        EXPECT_NEAR(m_view.m_aLabels[0].m[0], 0.0, 1e-6);
        EXPECT_NEAR(m_view.m_aLabels[0].m[2], 0.3, 1e-6);
    }
}

TEST_F(ElementDrawFrame, UndoParentRotationsUndoesCarriersInnermostFirst)
{
    CTestGroup group;
    group.m_fRotationX = 5.0f, group.m_fRotationZ = -40.0f, group.m_fRotationY = 60.0f;
    CFramedElement device;
    device.m_fRotationX = 10.0f, device.m_fRotationZ = 20.0f, device.m_fRotationY = 30.0f;
    device.m_bAttached = 1;
    device.m_pAttachedTo = &group;
    CFramedElement load;
    load.m_bPlacedDevice = 0;
    load.m_pParentDevice = &device;
    load.m_fRotationZ = 45.0f; // its own rotation is not touched

    glLoadIdentity();
    for (const CGLElement* p :
         {static_cast<const CGLElement*>(&group), static_cast<const CGLElement*>(&device)})
    {
        glRotatef(p->m_fRotationX, 1, 0, 0);
        glRotatef(p->m_fRotationZ, 0, 1, 0);
        glRotatef(p->m_fRotationY, 0, 0, 1);
    }
    UndoParentRotations(&load);
    ExpectMatrixNear(CurrentModelView(), Translation(0, 0, 0), 1e-5);

    // Standalone and in no group: nothing to undo. Attached to a plain element: no group.
    CFramedElement plainCarrier;
    plainCarrier.m_fRotationZ = 30.0f;
    CFramedElement member;
    member.m_bAttached = 1;
    member.m_pAttachedTo = &plainCarrier;
    glLoadIdentity();
    UndoParentRotations(&member);
    UndoParentRotations(&group);
    ExpectMatrixNear(CurrentModelView(), Translation(0, 0, 0), 0.0);
}

TEST_F(ElementDrawFrame, UndoParentRotationsStopsOnACycleOfCarriers)
{
    CFramedElement a;
    CFramedElement b;
    a.m_bPlacedDevice = 0, a.m_pParentDevice = &b;
    b.m_bPlacedDevice = 0, b.m_pParentDevice = &a;
    a.m_fRotationZ = b.m_fRotationZ = 90.0f;
    glLoadIdentity();
    UndoParentRotations(&a); // returns: the walk is bounded
    SUCCEED();
}

TEST_F(ElementDrawFrame, ShelfCartPutsLoadsFromTheGivenIndexOnTheUpperShelf)
{
    struct
    {
        int nFirstUpper;
    } const aCases[] = {{0}, {-4}, {1}, {3}, {10}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nFirstUpper);
        CFramedElement pallet;
        pallet.m_fLength = 1.0f, pallet.m_fWidth = 1.0f, pallet.m_fHeight = 1.0f;
        CFramedElement aLoads[3];
        CFramedElement child;
        pallet.AddChild(&child);
        for (auto& load : aLoads)
            pallet.GetWorkList().push_back(&load);
        pallet.GetWorkList().insert(pallet.GetWorkList().begin() + 1, nullptr); // skipped
        // the null entry takes an index: loads sit at 0, 2, 3
        const size_t anIndex[3] = {0, 2, 3};
        glLoadIdentity();
        DrawShelfCartModel(&pallet, m_view.AsView(), 0, 1, 1, 1, c.nFirstUpper);
        for (int i = 0; i < 3; ++i)
        {
            const bool bUpper = static_cast<int>(anIndex[i]) >= std::max(c.nFirstUpper, 0);
            SCOPED_TRACE(i);
            EXPECT_EQ(aLoads[i].m_nDraws, 1);
            EXPECT_NEAR(aLoads[i].m_atDraw[13], bUpper ? 1.125 : 0.175, 1e-5);
            EXPECT_NEAR(aLoads[i].m_atDraw[12], -0.5 + 0.8, 1e-5);
        }
        EXPECT_EQ(child.m_nDraws, 1); // the common frame ran for the pallet
        ExpectMatrixNear(CurrentModelView(), Translation(0, 0, 0), 0.0);
    }
}

TEST_F(ElementDrawFrame, ShelfCartShowsPostsInTheSecondColourAndShelvesInTheFirst)
{
    CFramedElement pallet(0, 0, 1);
    pallet.m_fColor2R = 1.0f, pallet.m_fColor2G = 0.0f, pallet.m_fColor2B = 0.0f;
    pallet.m_fLength = 1.0f, pallet.m_fWidth = 1.0f, pallet.m_fHeight = 1.0f;
    glLoadIdentity();
    glRotated(90.0, 1.0, 0.0, 0.0); // seen from above
    DrawShelfCartModel(&pallet, m_view.AsView(), 0, 1, 1, 1, 0);
    // After the cart's shift by -0.5 the shelves span x -0.2..0.8 over the base (-0.5..0.8);
    // the handle stands on the base at x -0.4..-0.2.
    EXPECT_EQ(PixelAtX(0.3), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(PixelAtX(-0.35), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(PixelAtX(1.2), (std::array<int, 3>{0, 0, 0}));
    glLoadIdentity();
}

TEST_F(ElementDrawFrame, PickingCartBodyStandsOnTheFloorAtEveryScale)
{
    struct
    {
        float fScale;
        double dLow, dHigh;
    } const aCases[] = {{1.0f, 0.0, 0.928}, {2.0f, -0.15, 1.706}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.fScale);
        CFramedElement pallet;
        CFramedElement second(0, 1, 0);
        pallet.m_pHeldObject2 = &second;
        const SExtent e = Extent(CGlFeedback::Capture(
            [&] { DrawPickingCartModel(&pallet, m_view.AsView(), 0, 1, c.fScale, 1, 0); }));
        EXPECT_EQ(second.m_nDraws, 2); // once per feedback run
        // the second holder's object is drawn up at the handle, above the body
        EXPECT_NEAR(second.m_atDraw[13], 0.15 + 0.698 * c.fScale, 1e-5);
        // wheels of radius 0.075 centred 0.075 under the deck, the handle panel up to 0.778;
        // the second holder's box of 0.5 stands above it
        EXPECT_NEAR(e.lo[1], c.dLow, 1e-4);
        EXPECT_GT(e.hi[1], c.dHigh - 1e-4);
        pallet.m_pHeldObject2 = nullptr;
        const SExtent body = Extent(CGlFeedback::Capture(
            [&] { DrawPickingCartModel(&pallet, m_view.AsView(), 0, 1, c.fScale, 1, 0); }));
        EXPECT_NEAR(body.hi[1], c.dHigh, 1e-4);
        EXPECT_NEAR(body.lo[1], c.dLow, 1e-4);
    }
}

TEST_F(ElementDrawFrame, PickingCartTurnsLoadsThatAreShorterThanWide)
{
    struct
    {
        float fLength, fWidth;
        double dXAlongZ; // z component of the load's x axis
    } const aCases[] = {{0.2f, 0.4f, -1.0}, {0.4f, 0.2f, 0.0}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.fLength);
        CFramedElement pallet;
        CFramedElement load;
        load.m_fLength = c.fLength, load.m_fWidth = c.fWidth;
        pallet.GetWorkList().push_back(&load);
        glLoadIdentity();
        DrawPickingCartModel(&pallet, m_view.AsView(), 0, 1, 2.0f, 1, 1);
        EXPECT_EQ(load.m_nDraws, 1);
        EXPECT_NEAR(load.m_atDraw[2], c.dXAlongZ, 1e-5);
        // the loads are not scaled with the cart
        EXPECT_NEAR(std::hypot(load.m_atDraw[0], load.m_atDraw[1], load.m_atDraw[2]), 1.0, 1e-5);
        glLoadIdentity();
    }
}

// A group draws only the members on a layer the view shows.
TEST_F(ElementDrawFrame, GroupDrawsTheMembersOnTheViewsLayers)
{
    CGLGroup group;
    CFramedElement first, second;
    first.SetLayer(1u << 1);
    second.SetLayer(1u << 2);
    group.AddMember(&first);
    group.AddMember(&second);
    struct
    {
        unsigned nMask;
        int nFirst, nSecond;
    } const aCases[] = {{0xFFFFFFFFu, 1, 1}, {1u << 1, 1, 0}, {1u << 2, 0, 1}, {1u, 0, 0}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nMask);
        first.m_nDraws = second.m_nDraws = 0;
        m_view.m_nLayers = c.nMask;
        group.Draw(m_view.AsView());
        EXPECT_EQ(first.m_nDraws, c.nFirst);
        EXPECT_EQ(second.m_nDraws, c.nSecond);
    }
    group.m_WorkList.clear();
}
