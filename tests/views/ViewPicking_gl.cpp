#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/DePalletizingStation2.h"
#include "devices/loads/GLTray.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/OriconSource.h"
#include "devices/loads/OriconSourceBlender.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletIDManager.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/loads/PalletOfBaraSource.h"
#include "devices/loads/PalletSource.h"
#include "devices/loads/PartSource.h"
#include "devices/loads/PickingCart.h"
#include "devices/storage/GLStockPalletManager.h"
#include "document/QoremuDoc.h"
#include "dxf/DXFDataEntry.h"
#include "dxf/DXFGraphics.h"
#include "dxf/GLDXFTranslater.h"
#include "elements/GL3DText.h"
#include "elements/GLElement.h"
#include "elements/NameLabel.h"
#include "elements/NamedConnections.h"
#include "elements/PrimitiveSolids.h"
#include "elements/SharedFunctions.h"
#include "platform/DesktopOpen.h"
#include "tests/support/GlContext.h"
#include "tests/support/QuietViewWindow.h"
#include "views/QoremuView.h"
#include "workers/walking/GLAreaDevice.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace
{
// A flat 2 x 2 m plate centred on the element's position; counts its draws.
void DrawPlate(const CGLElement* p)
{
    glLoadName(static_cast<GLuint>(p->GetId()));
    const float x = p->GetPositionX(), h = p->GetPositionZ(), y = p->GetPositionY();
    glBegin(GL_QUADS);
    glVertex3f(x - 1.0f, h, y - 1.0f);
    glVertex3f(x - 1.0f, h, y + 1.0f);
    glVertex3f(x + 1.0f, h, y + 1.0f);
    glVertex3f(x + 1.0f, h, y - 1.0f);
    glEnd();
}

// Each plate has an id of its own, its pick name.
int g_nNextId = 100;

class CPlate : public CGLElement
{
public:
    CPlate() { m_nId = ++g_nNextId; }
    CGLElement* Create() override { return new CPlate; }
    void Draw(CQoremuView*) const override
    {
        ++m_nDraws;
        DrawPlate(this);
    }
    mutable int m_nDraws = 0;
};

class CTextPlate : public CGL3DText
{
public:
    CTextPlate() { m_nId = ++g_nNextId; }
    void Draw(CQoremuView*) const override { DrawPlate(this); }
};

template <class T> T* AddAt(CQoremuDoc& doc, float x, float h, float y)
{
    auto* p = new T;
    p->SetPositionXY(x, y);
    p->SetPositionZ(h);
    doc.AddElement(p, true);
    return p;
}

int g_nOpened = 0;
int RecordOpen(const std::string&)
{
    ++g_nOpened;
    return 0;
}

// A name pop-up that keeps what it was asked.
class CRecordedLabel : public CNameLabel
{
public:
    bool Show(int, int, const std::string& strText) override
    {
        m_strText = strText;
        m_bActive = true;
        return true;
    }
    bool Hide() override
    {
        m_bActive = false;
        return true;
    }
    bool IsActive() const override { return m_bActive; }
    void SetDisplay(bool bStay, float fSeconds) override
    {
        m_bStay = bStay;
        m_fSeconds = fSeconds;
    }
    std::string m_strText;
    bool m_bActive = false;
    bool m_bStay = false;
    float m_fSeconds = 0.0f;
};

// A plan view of 64 x 64 pixels: the centre pixel looks straight down at the origin.
class ViewPicking : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64));
        m_View.OnSize(64, 64);
        m_View.PaintFrame();
    }
    void Click(int x, int y, unsigned nFlags = 0)
    {
        m_View.OnLButtonDown(x, y, nFlags);
        m_View.OnLButtonUp(x, y, nFlags);
    }

    CQoremuDoc m_Doc;
    CQoremuView m_View{&m_Doc};
};
} // namespace

TEST_F(ViewPicking, TheNearestHitWinsAndAmongEqualDepthsTheLaterRecord)
{
    AddAt<CPlate>(m_Doc, 0, 0, 0);
    CPlate* pB = AddAt<CPlate>(m_Doc, 0, 0, 0);
    Click(32, 32);
    EXPECT_EQ(m_View.GetHitObject(), pB) << "equal depth: the later record";
    EXPECT_NEAR(m_View.GetPickHeight(), 0.0, 0.02);
    EXPECT_EQ(m_Doc.GetSelectionCount(), 0) << "a plain element is not selected by a click";
    EXPECT_EQ(m_View.GetEditMode() & CQoremuView::EDIT_PICK, 0u);

    // A plate nearer the eye wins over a later one below it.
    CPlate* pHigh = AddAt<CPlate>(m_Doc, 0, 2, 0);
    AddAt<CPlate>(m_Doc, 0, 0, 0);
    Click(32, 32);
    EXPECT_EQ(m_View.GetHitObject(), pHigh);
    EXPECT_NEAR(m_View.GetPickHeight(), 2.0, 0.02);

    for (CGLElement* p : m_Doc.GetElements())
        p->SetPositionXY(50.0f, 50.0f);
    Click(32, 32);
    EXPECT_EQ(m_View.GetHitObject(), nullptr);
}

TEST_F(ViewPicking, ATextBoardIsSelectedByAClickAndOpensItsFileOnADoubleClick)
{
    CTextPlate* pText = AddAt<CTextPlate>(m_Doc, 0, 0, 0);
    CPlate* pOther = AddAt<CPlate>(m_Doc, 20, 0, 20);
    m_Doc.SelectElement(pOther);

    Click(32, 32, VIEW_SHIFT);
    EXPECT_EQ(m_Doc.GetSelectionCount(), 2) << "Shift keeps the selection";
    Click(32, 32);
    ASSERT_EQ(m_Doc.GetSelectionCount(), 1);
    EXPECT_EQ(m_Doc.GetFirstSelected(), pText);

    const PFN_DESKTOP_OPENER pfnPrevious = SetDesktopOpener(&RecordOpen);
    g_nOpened = 0;
    const std::string strFile = ::testing::TempDir() + "/board_note.txt";
    FILE* f = std::fopen(strFile.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    pText->SetExecuteFile(strFile, 0);
    m_View.OnLButtonDblClk(32, 32, 0);
    EXPECT_EQ(g_nOpened, 0) << "without the execute flag nothing opens";
    pText->SetExecuteFile(strFile, 1);
    m_View.OnLButtonDblClk(32, 32, 0);
    EXPECT_EQ(g_nOpened, 1);
    SetDesktopOpener(pfnPrevious);
    std::remove(strFile.c_str());

    // In a connect mode a click keeps the hit object and selects nothing.
    m_View.SetEditMode(m_View.GetEditMode() | CQoremuView::EDIT_CONNECT);
    Click(1, 1);
    EXPECT_EQ(m_View.GetHitObject(), pText);
}

// A left drag orbits the eye only with nothing selected, or in the range state that turns the
// view with a selection (33719); a press on a board selects it, and dragging on then leaves the
// eye and the selection as they are.
TEST_F(ViewPicking, ALeftDragOrbitsOnlyWithoutASelectionOrInTheTurningRangeState)
{
    CTextPlate* pBoard = AddAt<CTextPlate>(m_Doc, 0, 0, 0);
    const float fElevation = m_View.GetElevation(), fAzimuth = m_View.GetAzimuth();
    struct
    {
        unsigned nRangeCommand; // 0: none
        float fBoardX;          // m; the press is at the middle of the view
        int nSelected;
        bool bOrbits;
    } const aCases[] = {
        {0, 0.0f, 1, false},
        {0, 50.0f, 0, true}, // the press misses the board
        {33719, 0.0f, 1, true},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.nRangeCommand << " at " << c.fBoardX);
        pBoard->SetPositionXY(c.fBoardX, 0.0f);
        m_View.OnKeyDown(VIEW_KEY_ESCAPE); // range state 0, nothing selected
        m_View.SetAngles(fElevation, fAzimuth);
        m_View.PaintFrame();
        if (c.nRangeCommand != 0)
        {
            ASSERT_TRUE(m_View.OnCommand(c.nRangeCommand));
            Click(32, 32); // the board is selected before the turning drag
            ASSERT_EQ(m_Doc.GetSelectionCount(), 1);
        }
        m_View.OnLButtonDown(32, 32, 0);
        ASSERT_EQ(m_Doc.GetSelectionCount(), c.nSelected);
        m_View.OnMouseMove(32, 26, VIEW_LBUTTON); // up by 6 pixels: 3 degrees
        m_View.OnMouseMove(22, 26, VIEW_LBUTTON); // left by 10: 5 degrees
        m_View.OnLButtonUp(22, 26, 0);
        EXPECT_FLOAT_EQ(m_View.GetElevation(), fElevation - (c.bOrbits ? 3.0f : 0.0f));
        EXPECT_FLOAT_EQ(m_View.GetAzimuth(), fAzimuth + (c.bOrbits ? 5.0f : 0.0f));
        EXPECT_EQ(m_Doc.GetSelectionCount(), c.nSelected);
    }
}

// The board's own drawing without its board, so only the text can be hit. Its glyph lists are
// first built inside the pick pass, then a frame draws them and the next pick comes after it.
TEST_F(ViewPicking, ABoardWithTextIsPickedByItsText)
{
    auto* pBoard = new CGL3DText;
    pBoard->SetLines({"Pick me"}, 1);
    pBoard->SetBoardVisible(0);
    m_Doc.AddElement(pBoard, true);
    for (int nRound = 0; nRound < 2; ++nRound)
    {
        m_Doc.ClearSelection();
        Click(32, 48);
        EXPECT_EQ(m_Doc.GetSelectionCount(), 0) << "the text stands above the origin";
        Click(32, 16);
        ASSERT_EQ(m_Doc.GetSelectionCount(), 1) << "round " << nRound;
        EXPECT_EQ(m_Doc.GetFirstSelected(), pBoard);
        m_View.PaintFrame();
    }
}

// The document's label settings: in mode 0 the name label goes when the mouse leaves the press
// point, in mode 1 it stays (and is told to) until the next left press.
TEST_F(ViewPicking, TheNameLabelHidesAsTheDocumentsLabelModeSays)
{
    CTextPlate* pText = AddAt<CTextPlate>(m_Doc, 0, 0, 0);
    CRecordedLabel label;
    m_View.SetNameLabel(&label);
    for (const int nMode : {0, 1})
    {
        SCOPED_TRACE(nMode);
        CEnvironmentSettings settings;
        m_Doc.FillEnvironmentSettings(settings);
        settings.m_nLabelMode = nMode;
        settings.m_dNameDisplayTime = 3.0;
        m_Doc.ApplyOptions(settings);
        Click(32, 32);
        ASSERT_TRUE(label.m_bActive);
        EXPECT_EQ(label.m_strText, pText->GetName());
        EXPECT_EQ(label.m_bStay, nMode == 1);
        EXPECT_FLOAT_EQ(label.m_fSeconds, 3.0f);
        m_View.OnMouseMove(60, 60, 0);
        EXPECT_EQ(label.m_bActive, nMode == 1);
        m_View.OnLButtonDown(60, 60, 0);
        EXPECT_FALSE(label.m_bActive);
        m_View.OnLButtonUp(60, 60, 0);
    }
    m_View.SetNameLabel(nullptr);
}

// A window whose name pop-ups are recorded labels; it counts the ones it made.
class CLabelWindow : public CQuietViewWindow
{
public:
    std::unique_ptr<CNameLabel> CreateNameLabel() override
    {
        ++m_nCreated;
        return std::make_unique<CRecordedLabel>();
    }
    int m_nCreated = 0;
};

// The name label with the labels of the hit object's connections is shown only while it is not
// shown yet: a second click on the same spot leaves both as they are.
TEST_F(ViewPicking, AShownNameLabelAndItsConnectionLabelsStayAsTheyAreAtTheNextClick)
{
    CTextPlate* pText = AddAt<CTextPlate>(m_Doc, 0, 0, 0);
    CPlate* pPartner = AddAt<CPlate>(m_Doc, 5, 0, 5);
    AddNamedConnectionPair("TargetDeviceConnect1", pText, pPartner);
    CRecordedLabel label;
    CLabelWindow window;
    m_View.SetNameLabel(&label);
    m_View.SetWindow(&window);
    ASSERT_TRUE(m_View.OnCommand(33643)); // connection names on
    const auto ClickAndPaint = [this](int x, int y)
    {
        m_View.OnLButtonDown(x, y, 0);
        m_View.PaintFrame(); // the frame that picks
        m_View.OnLButtonUp(x, y, 0);
    };
    ClickAndPaint(32, 32);
    ASSERT_TRUE(label.m_bActive);
    EXPECT_EQ(label.m_strText, pText->GetName());
    EXPECT_EQ(window.m_nCreated, 1) << "one label for the one connection";
    EXPECT_EQ(m_View.GetConnectionLabels().GetCount(), 1u);

    AddNamedConnectionPair("TargetDeviceConnect2", pText, AddAt<CPlate>(m_Doc, -5, 0, -5));
    ClickAndPaint(32, 32);
    EXPECT_TRUE(label.m_bActive);
    EXPECT_EQ(window.m_nCreated, 1) << "the shown labels are not made again";
    EXPECT_EQ(m_View.GetConnectionLabels().GetCount(), 1u);

    // Once the label is gone, the next click shows it with every connection.
    m_View.OnMouseMove(60, 60, 0);
    EXPECT_FALSE(label.m_bActive);
    ClickAndPaint(32, 32);
    EXPECT_TRUE(label.m_bActive);
    EXPECT_EQ(m_View.GetConnectionLabels().GetCount(), 2u);
    m_View.SetWindow(nullptr);
    m_View.SetNameLabel(nullptr);
}

TEST_F(ViewPicking, DeleteOnlyRedrawsAndInAConnectModeNotEvenThat)
{
    CPlate* p = AddAt<CPlate>(m_Doc, 0, 0, 0);
    m_Doc.SelectElement(p);
    p->m_nDraws = 0;
    m_View.OnKeyDown(VIEW_KEY_DELETE);
    EXPECT_EQ(p->m_nDraws, 1);
    EXPECT_EQ(m_Doc.GetSelectionCount(), 1);
    // The connect bit and each link kind 0x40 .. 0x800 hold the redraw back; 0x4 .. 0x20 do not.
    const unsigned nMode = m_View.GetEditMode();
    for (unsigned nBit = 0x2; nBit <= 0x800; nBit <<= 1)
    {
        SCOPED_TRACE(nBit);
        m_View.SetEditMode(nMode | nBit);
        p->m_nDraws = 0;
        m_View.OnKeyDown(VIEW_KEY_DELETE);
        const bool bConnectMode = nBit == 0x2 || nBit >= 0x40;
        EXPECT_EQ(p->m_nDraws, bConnectMode ? 0 : 1);
    }
    EXPECT_EQ(m_Doc.GetElements().size(), 1u);
}

// 33716 gathers the range again with a rectangle: the next drag spans it and neither zooms nor
// turns the eye; 32829 is the rectangle that zooms, and only its own release ends it. Esc leaves
// both as they are.
TEST_F(ViewPicking, TheRangeRectangleNeitherZoomsNorTurnsAndEscKeepsTheRectangleMode)
{
    CPlate* pPlate = AddAt<CPlate>(m_Doc, 20, 0, 20); // counts the frames
    const float fDistance = m_View.GetDistance(), fElevation = m_View.GetElevation();
    ASSERT_TRUE(m_View.OnCommand(33716));
    EXPECT_EQ(m_View.GetRangeState(), 1);
    EXPECT_NE(m_View.GetEditMode() & CQoremuView::EDIT_RECTANGLE, 0u);
    EXPECT_EQ(m_View.GetCommandState(32829).m_nCheck, 0);
    for (int nDrag = 0; nDrag < 2; ++nDrag)
    {
        m_View.OnLButtonDown(10, 10, 0);
        m_View.OnMouseMove(40, 30, VIEW_LBUTTON);
        EXPECT_TRUE(m_View.IsRubberBandShown());
        pPlate->m_nDraws = 0;
        m_View.OnLButtonUp(40, 30, 0);
        EXPECT_FALSE(m_View.IsRubberBandShown());
        EXPECT_EQ(pPlate->m_nDraws, 1) << "the release draws the frame without the band";
        EXPECT_FLOAT_EQ(m_View.GetDistance(), fDistance);
        EXPECT_FLOAT_EQ(m_View.GetElevation(), fElevation);
        EXPECT_NE(m_View.GetEditMode() & CQoremuView::EDIT_RECTANGLE, 0u) << "the mode lasts";
    }
    m_View.OnKeyDown(VIEW_KEY_ESCAPE);
    EXPECT_EQ(m_View.GetRangeState(), 0);
    EXPECT_NE(m_View.GetEditMode() & CQoremuView::EDIT_RECTANGLE, 0u);

    // The zoom option: switched on, Esc keeps it; the release zooms and ends both.
    ASSERT_TRUE(m_View.OnCommand(32829));
    ASSERT_TRUE(m_View.OnCommand(32829));
    EXPECT_EQ(m_View.GetEditMode() & CQoremuView::EDIT_RECTANGLE, 0u) << "off clears the mode";
    ASSERT_TRUE(m_View.OnCommand(32829));
    m_View.OnKeyDown(VIEW_KEY_ESCAPE);
    EXPECT_EQ(m_View.GetCommandState(32829).m_nCheck, 1);
    m_View.OnLButtonDown(24, 24, 0);
    m_View.OnMouseMove(40, 40, VIEW_LBUTTON);
    m_View.OnLButtonUp(40, 40, 0);
    m_View.PaintFrame();
    EXPECT_LT(m_View.GetDistance(), fDistance) << "a quarter of the view fills it";
    EXPECT_EQ(m_View.GetCommandState(32829).m_nCheck, 0);
    EXPECT_EQ(m_View.GetEditMode() & CQoremuView::EDIT_RECTANGLE, 0u);
}

// Focusing an element: 15 m from the floor point on the line of sight through it, farther by
// that point's distance from the element when the element stands above the floor and the eye
// looks down; the orthographic plan view only slides over it.
TEST_F(ViewPicking, FocusingAnElementLooksAtItFromFifteenMetres)
{
    struct SCase
    {
        float fElevation;
        bool bOrthographic;
        float fHeight;
        float fTargetX, fTargetZ, fDistance;
    };
    // sin 30 = 0.5: from height 3 the line of sight meets the floor 6 m on, 5.196 m nearer in
    // depth.
    const SCase aCases[] = {
        {30.0f, false, 3.0f, 4.0f, 6.0f - 5.196152f, 21.0f},
        {90.0f, false, 2.0f, 4.0f, 6.0f, 17.0f},
        {90.0f, false, 0.0f, 4.0f, 6.0f, 15.0f},
        {90.0f, true, 2.0f, 4.0f, 6.0f, 25.0f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.fElevation);
        CPlate* pPlate = AddAt<CPlate>(m_Doc, 4.0f, c.fHeight, 6.0f);
        CViewPoint start;
        start.m_fDistance = 25.0f;
        start.m_fElevation = c.fElevation;
        m_View.ApplyViewPoint(start);
        if (c.bOrthographic != m_View.IsOrthographic())
        {
            ASSERT_TRUE(m_View.OnCommand(32878));
        }
        m_View.RequestFocus(pPlate);
        m_View.PaintFrame();
        EXPECT_NEAR(m_View.GetTargetCopy()[0], c.fTargetX, 1e-4);
        EXPECT_NEAR(m_View.GetTargetCopy()[2], c.fTargetZ, 1e-4);
        EXPECT_NEAR(m_View.GetDistance(), c.fDistance, 1e-4);
    }
}

// A focused element stands in the middle of the view afterwards, in perspective and in the
// straight-on projections, on the ground floor and on an upper one.
TEST_F(ViewPicking, AFocusedElementStandsInTheMiddleOfTheViewOnEveryFloor)
{
    m_Doc.SetFloorCount(2);
    m_Doc.SetFloorElevations({0.0, 5.0});
    for (int nFloor : {0, 1})
        for (int nProjection : {-1, 0, 2, 5}) // -1: perspective
        {
            SCOPED_TRACE(testing::Message()
                         << "floor " << nFloor << ", projection " << nProjection);
            const float fHeight = 5.0f * static_cast<float>(nFloor) + 1.0f;
            CPlate* pPlate = AddAt<CPlate>(m_Doc, 4.0f, fHeight, 6.0f);
            CQoremuView view(&m_Doc);
            view.OnSize(64, 64);
            view.SetCurrentFloor(nFloor);
            view.SetAngles(30.0f, 20.0f);
            if (nProjection >= 0)
            {
                ASSERT_TRUE(view.OnCommand(32878));
                view.SetProjection(nProjection);
            }
            view.RequestFocus(pPlate);
            view.PaintFrame();
            double adProjection[16], x = 0.0, y = 0.0, z = 0.0;
            glGetDoublev(GL_PROJECTION_MATRIX, adProjection);
            const int anViewport[4] = {0, 0, 64, 64};
            ASSERT_EQ(gluProject(4.0, fHeight, 6.0, view.GetModelViewMatrix(), adProjection,
                                 anViewport, &x, &y, &z),
                      GL_TRUE);
            EXPECT_NEAR(x, 32.0, 1.5);
            EXPECT_NEAR(y, 32.0, 1.5);
        }
}

// A right press shows nothing of the name label; under a connect mode or a pending pick it starts
// no pan; in rectangle mode the right drag does not pan either.
TEST_F(ViewPicking, ARightPressHidesTheLabelAndPansOnlyOutsideTheEditModes)
{
    CTextPlate* pText = AddAt<CTextPlate>(m_Doc, 0, 0, 0);
    CRecordedLabel label;
    m_View.SetNameLabel(&label);
    Click(32, 32);
    ASSERT_TRUE(label.m_bActive);
    struct
    {
        unsigned nBits;
        bool bPans;
    } const aCases[] = {{0, true},       {0x2, false}, {0x800, false},
                        {0x1000, false}, {0x20, true}, {CQoremuView::EDIT_RECTANGLE, false}};
    const unsigned nMode = m_View.GetEditMode();
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nBits);
        m_View.SetTargetCopy(0.0f, 0.0f, 0.0f);
        m_View.PaintFrame();
        m_View.SetEditMode(nMode | c.nBits);
        m_View.OnRButtonDown(32, 32, 0);
        EXPECT_FALSE(label.m_bActive);
        m_View.OnMouseMove(42, 32, VIEW_RBUTTON);
        m_View.OnRButtonUp(42, 32, 0);
        EXPECT_EQ(m_View.GetTargetCopy()[0] != 0.0f, c.bPans);
        label.m_bActive = true;
    }
    m_View.SetEditMode(nMode);
    m_View.SetNameLabel(nullptr);
    (void)pText;
}

// The wheel in height mode raises the top-level selection, or with the sub-element option only
// the parts; locked and held elements stay.
TEST_F(ViewPicking, HeightModeRaisesTheTopLevelOrWithTheSubElementOptionThePartsOnly)
{
    CPlate* pTop = AddAt<CPlate>(m_Doc, 0, 0, 0);
    CPlate* pPart = AddAt<CPlate>(m_Doc, 3, 0, 0);
    pPart->SetParentDevice(pTop);
    CPlate* pLocked = AddAt<CPlate>(m_Doc, 6, 0, 0);
    pLocked->SetLock(1);
    ASSERT_TRUE(m_View.OnCommand(32845));
    for (const bool bSubElements : {false, true})
    {
        SCOPED_TRACE(bSubElements);
        if (bSubElements)
        {
            ASSERT_TRUE(m_View.OnCommand(32843));
        }
        for (CPlate* p : {pTop, pPart, pLocked})
        {
            p->SetPositionZ(0.0f);
            m_Doc.SelectElement(p);
        }
        m_View.OnMouseWheel(120, 0);
        EXPECT_NEAR(pTop->GetPositionZ(), bSubElements ? 0.0f : 0.2f, 1e-6);
        EXPECT_NEAR(pPart->GetPositionZ(), bSubElements ? 0.2f : 0.0f, 1e-6);
        EXPECT_FLOAT_EQ(pLocked->GetPositionZ(), 0.0f);
    }
}

// A locked or held element is not turned: it gets no undo record, so Undo could not turn it back.
TEST_F(ViewPicking, TurnsTakeTheUnlockedTopLevelSelectionInOneUndoStep)
{
    CPlate* pFree = AddAt<CPlate>(m_Doc, 0, 0, 0);
    CPlate* pLocked = AddAt<CPlate>(m_Doc, 3, 0, 0);
    CPlate* pHeld = AddAt<CPlate>(m_Doc, 6, 0, 0);
    pLocked->SetLock(1);
    pHeld->SetAttached(1);

    struct
    {
        unsigned nCommand;
        float fTurn;
    } const aCases[] = {{32793, 90.0f}, {32794, -90.0f}, {32830, 180.0f}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nCommand);
        for (CPlate* p : {pFree, pLocked, pHeld})
            m_Doc.SelectElement(p);
        ASSERT_TRUE(m_View.OnCommand(c.nCommand));
        EXPECT_FLOAT_EQ(pFree->GetRotationZ(), c.fTurn);
        EXPECT_FLOAT_EQ(pLocked->GetRotationZ(), 0.0f);
        EXPECT_FLOAT_EQ(pHeld->GetRotationZ(), 0.0f);
        ASSERT_TRUE(m_Doc.CanUndo());
        m_Doc.Undo();
        EXPECT_FLOAT_EQ(pFree->GetRotationZ(), 0.0f);
    }
}

TEST(ViewEditing, ACopySnapsToTheNearerGridLineWithinHalfASpacing)
{
    struct
    {
        double dValue, dSpacing, dExpected;
    } const aCases[] = {
        {0.4, 1.0, 0.0},   {0.5, 1.0, 0.0}, {0.6, 1.0, 1.0}, {-0.4, 1.0, 0.0},
        {-0.6, 1.0, -1.0}, {2.3, 0.5, 2.5}, {3.0, 1.0, 3.0}, {0.7, 0.0, 0.7},
    };
    for (const auto& c : aCases)
        EXPECT_NEAR(CQoremuView::SnapToGrid(c.dValue, c.dSpacing), c.dExpected, 1e-9)
            << c.dValue << " on " << c.dSpacing;
}

TEST_F(ViewPicking, ACopyInPlaceSnapsToTheGridAtTheNextPress)
{
    CPlate* p = AddAt<CPlate>(m_Doc, 2.4f, 0, 0.7f);
    m_Doc.SetDisplayOptions(m_Doc.GetDisplayOptions() | 0x200);
    m_Doc.SelectElement(p);
    ASSERT_TRUE(m_View.OnCommand(32792));
    ASSERT_EQ(m_Doc.GetElements().size(), 2u);
    CGLElement* pCopy = m_Doc.GetFirstSelected();
    ASSERT_NE(pCopy, p);
    EXPECT_FLOAT_EQ(pCopy->GetPositionX(), 2.4f);
    m_View.OnLButtonDown(10, 10, 0);
    EXPECT_NEAR(pCopy->GetPositionX(), 2.0f, 1e-5);
    EXPECT_NEAR(pCopy->GetPositionY(), 1.0f, 1e-5);
    EXPECT_EQ(m_Doc.GetSelectionCount(), 1) << "the snapping press changes nothing else";
    EXPECT_FLOAT_EQ(p->GetPositionX(), 2.4f);
}

TEST_F(ViewPicking, HeightModeRaisesByTheWheelAndShiftArrowsStepOnTheGrid)
{
    CPlate* p = AddAt<CPlate>(m_Doc, 1.5f, 0, -2.0f);
    m_Doc.SelectElement(p);
    ASSERT_TRUE(m_View.OnCommand(32845));
    EXPECT_NE(m_View.GetEditMode() & CQoremuView::EDIT_HEIGHT, 0u);
    const float fDistance = m_View.GetDistance();
    m_View.OnMouseWheel(120, 0);
    EXPECT_NEAR(p->GetPositionZ(), 0.2f, 1e-6);
    m_View.OnMouseWheel(-240, 0);
    EXPECT_NEAR(p->GetPositionZ(), 0.0f, 1e-6);
    m_View.OnLButtonDown(10, 10, VIEW_SHIFT);
    m_View.OnRButtonDown(10, 10, VIEW_SHIFT);
    m_View.OnMouseMove(20, 10, VIEW_LBUTTON | VIEW_RBUTTON);
    EXPECT_NEAR(p->GetPositionZ(), 0.02f, 1e-6) << "a drag step";
    EXPECT_FLOAT_EQ(m_View.GetDistance(), fDistance) << "the eye stays";
    m_View.OnRButtonUp(20, 10, 0);
    m_View.OnLButtonUp(20, 10, 0);

    m_Doc.SelectElement(p);
    struct
    {
        EViewKey key;
        float fX, fY;
    } const aSteps[] = {
        {VIEW_KEY_LEFT, 1.0f, -2.0f},
        {VIEW_KEY_LEFT, 0.0f, -2.0f}, // strictly below a value on a
                                      // line
        {VIEW_KEY_RIGHT, 1.0f, -2.0f},
        {VIEW_KEY_UP, 1.0f, -3.0f},
        {VIEW_KEY_DOWN, 1.0f, -2.0f},
    };
    for (const auto& s : aSteps)
    {
        m_View.OnKeyDown(s.key, VIEW_SHIFT);
        EXPECT_FLOAT_EQ(p->GetPositionX(), s.fX);
        EXPECT_FLOAT_EQ(p->GetPositionY(), s.fY);
    }
}

TEST_F(ViewPicking, EscapeClearsSelectionRangeSourcesOrderListAndConnectBits)
{
    CPlate* pA = AddAt<CPlate>(m_Doc, 0, 0, 0);
    CPlate* pB = AddAt<CPlate>(m_Doc, 3, 0, 0);
    m_Doc.SelectElement(pA);
    m_Doc.ParkSelection();
    m_Doc.SelectElement(pB);
    m_Doc.AddToOrderList(pA);
    m_View.SetEditMode(m_View.GetEditMode() | 0x2 | 0x800 | CQoremuView::EDIT_HEIGHT);
    m_View.OnKeyDown(VIEW_KEY_ESCAPE);
    EXPECT_EQ(m_Doc.GetSelectionCount(), 0);
    EXPECT_TRUE(m_Doc.GetParkedSelection().empty());
    EXPECT_EQ(m_View.GetEditMode() & CQoremuView::EDIT_CONNECT_BITS, 0u);
    EXPECT_NE(m_View.GetEditMode() & CQoremuView::EDIT_HEIGHT, 0u);
}

TEST_F(ViewPicking, LayerAndDisplayTogglesShowCheckMarksAndTheEditingOptionsNone)
{
    struct
    {
        unsigned nCommand;
        bool bInitially;
    } const aCases[] = {{32908, true}, {33256, true}, {32899, false}, {32989, false}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nCommand);
        EXPECT_EQ(m_View.GetCommandState(c.nCommand).m_nCheck, c.bInitially ? 1 : 0);
        ASSERT_TRUE(m_View.OnCommand(c.nCommand));
        EXPECT_EQ(m_View.GetCommandState(c.nCommand).m_nCheck, c.bInitially ? 0 : 1);
    }
    EXPECT_EQ(m_Doc.GetActiveLayers() & 0x81u, 0u) << "the view's layers become the document's";
    // The document's options (snap to grid, movable, cubes selectable, auto connect, auto
    // touch), the height mode and the sub-element and group options switch without a mark.
    for (const unsigned nCommand : {33932u, 32869u, 32867u, 32998u, 32999u, 32845u, 32843u, 33714u})
    {
        SCOPED_TRACE(nCommand);
        ASSERT_TRUE(m_View.OnCommand(nCommand));
        const SCommandState state = m_View.GetCommandState(nCommand);
        EXPECT_TRUE(state.m_bHandled);
        EXPECT_TRUE(state.m_bEnabled);
        EXPECT_EQ(state.m_nCheck, 0);
    }
    EXPECT_EQ(m_Doc.GetDisplayOptions() & 0x20Fu, 0x20Fu);
    EXPECT_NE(m_View.GetEditMode() & CQoremuView::EDIT_HEIGHT, 0u);
    EXPECT_TRUE(m_Doc.IsGroupMembersMode());
}

TEST_F(ViewPicking, AParameterEditIsCommittedByTheNextPress)
{
    CPlate* p = AddAt<CPlate>(m_Doc, 0, 0, 0);
    m_Doc.SelectElement(p);
    ASSERT_TRUE(m_View.OnCommand(33740));
    EXPECT_NE(m_View.GetEditMode() & CQoremuView::EDIT_WAITING, 0u);
    EXPECT_FALSE(m_Doc.CanUndo());
    GetSetShapeValue(1, 1, 3.5f, p); // the edit a dialog makes
    m_View.OnLButtonDown(5, 5, 0);
    EXPECT_TRUE(m_Doc.CanUndo());
    EXPECT_EQ(m_View.GetEditMode() & CQoremuView::EDIT_WAITING, 0u);
    EXPECT_EQ(m_Doc.GetSelectionCount(), 1) << "the committing press selects nothing new";
}

// A click that places an armed element while a parameter edit waits for its press keeps both
// steps: the placement is one step of its own, and the edit, committed by the same press, is
// undone first and then the placement.
TEST_F(ViewPicking, APlacementClickDuringAParameterEditKeepsTheEditUndoable)
{
    auto* pCube = AddAt<CGLCube>(m_Doc, 0, 0, 0);
    const float fLength = pCube->GetLength();
    m_Doc.SelectElement(pCube);
    ASSERT_TRUE(m_View.OnCommand(33740));
    GetSetShapeValue(1, 1, fLength + 2.0f, pCube); // the edit a dialog makes
    ASSERT_TRUE(m_Doc.OnCreationCommand(32821));   // a sink at the next click
    Click(5, 5);
    ASSERT_EQ(m_Doc.GetElementCount(), 2u);
    EXPECT_EQ(m_View.GetEditMode() & CQoremuView::EDIT_WAITING, 0u);

    ASSERT_TRUE(m_Doc.Undo()); // the edit
    EXPECT_FLOAT_EQ(pCube->GetLength(), fLength);
    EXPECT_EQ(m_Doc.GetElementCount(), 2u);
    ASSERT_TRUE(m_Doc.Undo()); // the placement
    EXPECT_EQ(m_Doc.GetElementCount(), 1u);
    EXPECT_FALSE(m_Doc.CanUndo());
}

// While the run goes with its animation on, the eye's changes wait for the next step's frame;
// with the animation off (or stopped) they are drawn at once.
TEST_F(ViewPicking, WhileTheAnimatedRunGoesTheEyesChangesWaitForTheStep)
{
    CPlate* p = AddAt<CPlate>(m_Doc, 0, 0, 0);
    struct
    {
        bool bRunning;
        int bAnimation;
        int nDraws;
    } const aCases[] = {{false, 1, 1}, {true, 1, 0}, {true, 0, 1}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.bRunning << c.bAnimation);
        m_Doc.SetAnimation(c.bAnimation);
        if (c.bRunning && !m_Doc.IsRunning())
            m_Doc.OnSimulationStartStop(); // command 32772
        ASSERT_EQ(m_Doc.IsRunning(), c.bRunning);
        p->m_nDraws = 0;
        m_View.OnMouseWheel(-120, 0);
        m_View.OnKeyDown(VIEW_KEY_SPACE);
        EXPECT_EQ(p->m_nDraws, 2 * c.nDraws);
        EXPECT_EQ(m_View.NeedsFrame(), c.nDraws == 0) << "a change still to be shown";
    }
    m_Doc.OnSimulationStartStop();
    EXPECT_FALSE(m_Doc.IsRunning());
}

// The location-distance commands of an instruction-list worker (33862 retrieval, 33863 storage)
// bring the document's step observers up to date first, selection or not.
TEST_F(ViewPicking, TheLocationDistanceCommandsUpdateTheStepObserversFirst)
{
    class CObserver : public CPlate
    {
    public:
        bool WantsPostStepUpdate() override { return true; }
        void AfterStepUpdate(float) override { ++m_nUpdates; }
        int m_nUpdates = 0;
    };
    auto* p = AddAt<CObserver>(m_Doc, 0, 0, 0);
    ASSERT_TRUE(m_View.OnCommand(33862));
    EXPECT_EQ(p->m_nUpdates, 1);
    m_Doc.SelectElement(p); // not a worker: only the update
    ASSERT_TRUE(m_View.OnCommand(33863));
    EXPECT_EQ(p->m_nUpdates, 2);
}

// Editing draws single frames: a left press in the view switches the anti-aliasing off.
TEST_F(ViewPicking, ALeftPressSwitchesTheAntiAliasingOff)
{
    ASSERT_TRUE(m_View.OnCommand(32936));
    ASSERT_TRUE(m_View.IsAntiAliasing());
    m_View.OnMouseWheel(120, 0);
    EXPECT_TRUE(m_View.IsAntiAliasing()) << "the eye's moves keep it";
    Click(32, 32);
    EXPECT_FALSE(m_View.IsAntiAliasing());
    EXPECT_EQ(m_View.GetCommandState(32936).m_nCheck, 0);
}

namespace
{
// Takes every load and holds on to nothing.
class CTakeAll : public CGLElement
{
public:
    float GetFreeRoom(CGLElement*, CGLElement*) override { return 10.0f; }
    int AddBox(CGLElement*) override { return 1; }
};
} // namespace

// Boxes that passed a drawing translater show the translater's drawing, which they share. A
// pick does not replay that drawing (the software GL faults on large lists in select mode): a box
// is picked where its own shape stands, here at the view's centre while the drawing shows 40 m
// away. Lists marked for rebuilding between the clicks change nothing.
TEST(LoadPicking, BoxesShowingABorrowedDrawingArePickedByAClick)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64));
    CQoremuDoc doc;
    CQoremuView view{&doc};
    view.OnSize(64, 64);
    view.PaintFrame();
    auto* pGate = new CGLDXFTranslater;
    pGate->SetPositionXY(50.0f, 50.0f); // out of the way
    doc.AddElement(pGate, true);
    pGate->SetPartLength(1.0f);
    pGate->SetPartWidth(1.0f);
    bool bFlat = true;
    // a red square of 1000 drawing units about the drawing's origin, laid flat
    ASSERT_TRUE(ReadDXFPairs("0\nSECTION\n2\nENTITIES\n0\nSOLID\n62\n1\n"
                             "10\n-500\n20\n-500\n11\n500\n21\n-500\n12\n-500\n22\n500\n"
                             "13\n500\n23\n500\n0\nENDSEC\n0\nEOF\n",
                             *pGate->m_pDXFFile, bFlat));
    pGate->SetDXFRotationX(90.0f);
    pGate->SetDXFOffsetX(40.0f);
    BuildDXFDrawing(*pGate->m_pDXFData, *pGate->m_pDXFFile, bFlat);
    pGate->m_pDXFData->m_bActive = 1;
    pGate->SetDXFPositionX(1.0f);
    pGate->SetDXFPositionY(1.0f);
    CTakeAll next;
    pGate->m_pNextDevice = &next;
    std::vector<CGLBox*> boxes;
    for (int i = 0; i < 3; ++i)
    {
        auto* pBox =
            new CGLBox(3.0f * static_cast<float>(i), 0.0f, 0.0f, "BOX_0000" + std::to_string(i + 1),
                       "b", 200 + i, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 1.0f, nullptr);
        doc.AddElement(pBox, true);
        ASSERT_EQ(pGate->AddBox(pBox), 1);
        boxes.push_back(pBox);
    }
    for (int nRound = 0; nRound < 3; ++nRound)
    {
        SCOPED_TRACE(nRound);
        view.PaintFrame(); // draws and builds the lists
        boxes[1]->SetDisplayListDirty(1);
        boxes[2]->SetDisplayListDirty(1);
        view.OnLButtonDown(32, 32, 0);
        view.OnLButtonUp(32, 32, 0);
        EXPECT_EQ(view.GetHitObject(), boxes[0]);
    }
    for (CGLBox* p : boxes)
        p->RestoreDrawingData();
}

namespace
{
// Adds the element to a model seen by a 64-pixel view and answers what a click at the view's
// centre hits: the element visible, switched invisible, then invisible with hidden elements shown
// (command 32899).
std::array<CGLElement*, 3> PicksVisibleHiddenAndShown(CGLElement* p, float x, float y)
{
    std::array<CGLElement*, 3> aHits{};
    EXPECT_TRUE(CTestGlContext::MakeCurrent(64, 64));
    CQoremuDoc doc;
    CQoremuView view{&doc};
    view.OnSize(64, 64);
    view.PaintFrame();
    std::string strName;
    p->m_nId = doc.NewElementName("ELEMENT_", strName);
    p->m_strName = strName;
    p->SetDocument(&doc);
    p->SetPositionXY(x, y);
    doc.AddElement(p, true);
    const auto PickAtCentre = [&view]
    {
        view.PaintFrame();
        view.OnLButtonDown(32, 32, 0);
        view.OnLButtonUp(32, 32, 0);
        return view.GetHitObject();
    };
    aHits[0] = PickAtCentre();
    p->SetVisible(0);
    aHits[1] = PickAtCentre();
    EXPECT_TRUE(view.OnCommand(32899));
    aHits[2] = PickAtCentre();
    return aHits;
}
} // namespace

// A depalletizing station, a picking cart, the loads, the two managers and a process area
// switched invisible show, and are picked, only while the view also shows hidden elements; the
// view's own option decides it, not the element.
TEST(HiddenStationPicking, InvisibleStationsArePickedOnlyWhileHiddenElementsShow)
{
    struct
    {
        const char* pszKind;
        std::function<CGLElement*()> make;
    } const aCases[] = {
        {"depalletizing station", [] { return new CGLDePalletizingStation2; }},
        {"picking cart", [] { return new CGLPickingCart; }},
        {"box", [] { return new CGLBox; }},
        {"pallet", [] { return new CGLPallet; }},
        {"pallet-ID manager", [] { return new CGLPalletIDManager; }},
        {"stock pallet manager", [] { return new CGLStockPalletManager; }},
        {"tray", [] { return new CGLTray; }},
        {"carton", [] { return new CGLBoxOfCarton; }},
        {"pallet of loose goods", [] { return new CGLPalletOfBara; }},
        {"folding container", [] { return new CGLOricon; }},
        {"process area", [] { return new CGLAreaDevice; }},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszKind);
        CGLElement* p = c.make();
        p->SetSize(3.0f, 3.0f, 0.8f);
        const std::array<CGLElement*, 3> aHits = PicksVisibleHiddenAndShown(p, -1.0f, 0.0f);
        EXPECT_EQ(aHits[0], p) << "a visible one is picked";
        EXPECT_EQ(aHits[1], nullptr);
        EXPECT_EQ(aHits[2], p) << "shown with the hidden ones";
    }
}

// With hidden elements shown, an invisible part source, pallet source or container blender draws
// its stand and is picked by a click; the sources of pallets of loose goods and of folding
// containers stay hidden and unpicked.
TEST(HiddenStationPicking, InvisibleSourcesThatDrawWithHiddenElementsArePicked)
{
    struct
    {
        const char* pszKind;
        std::function<CGLElement*()> make;
        bool bPicked;
    } const aCases[] = {
        {"pallet source",
         []
         {
             auto* p = new CGLPalletSource;
             p->SetSourceLength(1.5f);
             p->SetSourceWidth(1.5f);
             return p;
         },
         true},
        {"container blender",
         []
         {
             auto* p = new CGLOriconSourceBlender;
             p->SetSize(1.0f, 1.0f, 0.5f);
             return p;
         },
         true},
        {"part source",
         []
         {
             auto* p = new CGLPartSource;
             p->SetSourceLength(1.5f);
             p->SetSourceWidth(1.5f);
             return p;
         },
         true},
        {"source of pallets of loose goods",
         []
         {
             auto* p = new CGLPalletOfBaraSource;
             p->SetSourceLength(1.5f);
             p->SetSourceWidth(1.5f);
             return p;
         },
         false},
        {"folding-container source",
         []
         {
             auto* p = new CGLOriconSource;
             p->SetSourceLength(1.5f);
             p->SetSourceWidth(1.5f);
             return p;
         },
         false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszKind);
        CGLElement* p = c.make();
        const std::array<CGLElement*, 3> aHits = PicksVisibleHiddenAndShown(p, -0.5f, -0.5f);
        EXPECT_EQ(aHits[0], p) << "a visible one is picked";
        EXPECT_EQ(aHits[1], nullptr);
        EXPECT_EQ(aHits[2], c.bPicked ? p : nullptr) << "shown with the hidden ones";
    }
}
