/*
 * Drives the connect wizard dialog with real mouse clicks and checks its pages, pictures, messages
 * and resulting choice. The fixture holds a document with two straight conveyors and a merge, and
 * the tests add further elements to it. A test shows the dialog and waits until it is exposed
 * before it clicks; the first Next leads from the kind to the lines, the second runs the check and
 * closes the dialog if it passes. The dialog itself links nothing: the last two tests hand its
 * choice to CConveyerConnector and follow the device pointers that result.
 */
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "devices/loads/DePalletizingStation.h"
#include "document/QoremuDoc.h"
#include "elements/GL3DText.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "tests/support/TestApplication.h"
#include "views/qt/ConnectWizardDialog.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QTest>

#include <cmath>
#include <gtest/gtest.h>

namespace
{
class ConnectWizard : public ::testing::Test
{
protected:
    // The second conveyor stands 6 ahead of the first on the same line, so the straight kind can
    // join the two as they are; tests that need a refusal move it first.
    ConnectWizard()
    {
        m_pFirst = Add(new CGLConveyer(0, 0, 0, "FIRST", 1, &m_Doc));
        m_pSecond = Add(new CGLConveyer(6, 0, 0, "SECOND", 2, &m_Doc));
        m_pMerge = Add(new CGLMergeConveyer(6, 0, 3, "MERGE", 3, 3, &m_Doc));
    }
    // The tests delete no element themselves; they leave what they add to the document, which is
    // closed here after the test body's dialogs have gone out of scope.
    ~ConnectWizard() override { m_Doc.CloseDocument(); }
    // Returns the pointer with its own type, so a caller can create, add and keep an element in
    // one expression and still reach the members of the derived class.
    template <class T> T* Add(T* p)
    {
        m_Doc.AddElement(p, true);
        return p;
    }
    // The click lands 4 pixels from the left edge at half height, because a radio button reacts
    // only on its indicator and label, and the middle of a wide one can be empty. The ASSERT
    // leaves only this helper: the test that called it goes on, with the failure recorded.
    static void Click(CConnectWizardDialog& dialog, int nId)
    {
        QWidget* p = dialog.GetControl(nId);
        ASSERT_NE(p, nullptr);
        QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(4, p->height() / 2));
    }
    // isVisible is also false while a parent is hidden, so the answer means something only after
    // the dialog has been shown.
    static bool Shown(CConnectWizardDialog& dialog, int nId)
    {
        return dialog.GetControl(nId)->isVisible();
    }
    // The cast is unchecked: the id has to be that of a radio button.
    static bool Checked(CConnectWizardDialog& dialog, int nId)
    {
        return static_cast<QRadioButton*>(dialog.GetControl(nId))->isChecked();
    }

    // Declared before the document and set up first, so the QApplication exists before any test
    // creates a widget or pixmap.
    QApplication& m_App = App();
    CQoremuDoc m_Doc;
    CGLElement* m_pFirst;
    CGLElement* m_pSecond;
    CGLElement* m_pMerge;
};

// How many pixels of the picture are in the orange of the chosen connection or line.
int CountChosenPixels(const QPixmap& pixmap)
{
    // Only the exact colour counts, so edge pixels blended with the background are left out and
    // the tests compare with a lower bound. A null pixmap gives an image of size 0 and the count
    // 0.
    const QImage image = pixmap.toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(0xf0, 0x8a, 0x24))
                ++n;
    return n;
}

// Index i belongs to line i + 1: a click on 2087, index 1 of the second element's buttons, sets
// m_nSecondLine to 2.
constexpr int kFirstLines[3] = {2082, 2083, 2084};
constexpr int kSecondLines[3] = {2086, 2087, 2088};
} // namespace

TEST_F(ConnectWizard, TwoStraightConveyorsShowNoLineButtonsAndBackKeepsTheKind)
{
    CConnectWizardDialog dialog(m_pFirst, m_pSecond);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_FALSE(dialog.GetControl(CConnectWizardDialog::IDC_BACK)->isEnabled());
    // The box shows the picture of the chosen kind.
    auto* pPicture =
        static_cast<QLabel*>(dialog.GetControl(CConnectWizardDialog::IDC_KIND_PICTURE));
    EXPECT_EQ(pPicture->frameShape(), QFrame::Box);
    EXPECT_EQ(dialog.GetPictureId(CConnectWizardDialog::IDC_KIND_PICTURE), 380);
    EXPECT_FALSE(pPicture->pixmap().isNull());

    Click(dialog, CConnectWizardDialog::IDC_TURN);
    EXPECT_EQ(dialog.GetChoice().m_nKind, 2);
    EXPECT_FALSE(Checked(dialog, CConnectWizardDialog::IDC_STRAIGHT));
    EXPECT_EQ(dialog.GetControl(CConnectWizardDialog::IDC_KIND_TEXT)->height(), 40);

    Click(dialog, CConnectWizardDialog::IDC_NEXT);
    EXPECT_EQ(dialog.GetPage(), 2);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(Shown(dialog, kFirstLines[i]));
        EXPECT_FALSE(Shown(dialog, kSecondLines[i]));
    }
    EXPECT_FALSE(Shown(dialog, CConnectWizardDialog::IDC_TURN));
    EXPECT_TRUE(Shown(dialog, CConnectWizardDialog::IDC_FIRST_PICTURE));

    // Going back must not reset the page: the kind chosen before Next is still both checked and in
    // the choice.
    Click(dialog, CConnectWizardDialog::IDC_BACK);
    EXPECT_EQ(dialog.GetPage(), 1);
    EXPECT_TRUE(Checked(dialog, CConnectWizardDialog::IDC_TURN));
    EXPECT_EQ(dialog.GetChoice().m_nKind, 2);
}

TEST_F(ConnectWizard, AThreeLineSecondElementReachesTheBuilderWithItsBranchesSwapped)
{
    CConnectWizardDialog dialog(m_pFirst, m_pMerge);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    Click(dialog, CConnectWizardDialog::IDC_NEXT);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Shown(dialog, kSecondLines[i]));
    EXPECT_EQ(static_cast<QRadioButton*>(dialog.GetControl(2087))->text().toStdString(),
              LoadResourceString(12422));
    Click(dialog, 2087);
    EXPECT_FALSE(Checked(dialog, 2086));
    EXPECT_EQ(dialog.GetChoice().m_nSecondLine, 2);
    EXPECT_EQ(dialog.GetChoice().ToElementOrder().m_nSecondLine, 3);
    Click(dialog, 2088);
    EXPECT_EQ(dialog.GetChoice().ToElementOrder().m_nSecondLine, 2);
    EXPECT_EQ(dialog.GetChoice().ToElementOrder().m_nFirstLine, 1);
}

TEST_F(ConnectWizard, ARefusedCheckKeepsTheWizardOpen)
{
    // Has to be in place before the second Next, whose refusal it records. The messages add up
    // over the whole test, hence the counts 1 and then 2.
    CScopedMessageRecorder recorder;
    // The second conveyor stands behind the first: curves cannot reach it.
    m_pSecond->SetPositionX(-6.0f);
    m_pSecond->SetPositionY(3.0f);
    CConnectWizardDialog dialog(m_pFirst, m_pSecond);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    Click(dialog, CConnectWizardDialog::IDC_CURVE);
    Click(dialog, CConnectWizardDialog::IDC_NEXT);
    Click(dialog, CConnectWizardDialog::IDC_NEXT);
    ASSERT_EQ(recorder.GetCount(), 1u);
    EXPECT_EQ(recorder.GetMessages()[0].m_strCaption, "ERROR");
    EXPECT_TRUE(dialog.isVisible());
    // 0 is also the result of a dialog that has not been closed yet, so it is the visibility above
    // that tells the wizard is still open.
    EXPECT_EQ(dialog.result(), 0);

    // Turned 45 degrees from the first, the second cannot be reached by turns: the box tells
    // why, and the wizard still waits on its second page.
    m_pSecond->SetPositionXY(4.0f, 4.0f);
    m_pSecond->SetRotationZ(45.0f);
    // A refusal leaves the wizard on page 2, so one Back is enough to choose another kind, and two
    // Nexts lead to the check again.
    Click(dialog, CConnectWizardDialog::IDC_BACK);
    Click(dialog, CConnectWizardDialog::IDC_TURN);
    Click(dialog, CConnectWizardDialog::IDC_NEXT);
    Click(dialog, CConnectWizardDialog::IDC_NEXT);
    ASSERT_EQ(recorder.GetCount(), 2u);
    EXPECT_EQ(recorder.GetMessages()[1].m_strText, LoadResourceString(12415));
    EXPECT_EQ(recorder.GetMessages()[1].m_strCaption, "ERROR");
    EXPECT_EQ(dialog.GetPage(), 2);
    EXPECT_EQ(dialog.result(), 0);
    // The same dialog goes on with the same elements, so the 45 degrees are taken back before the
    // straight kind is tried.
    m_pSecond->SetRotationZ(0.0f);

    // Straight ahead the straight kind passes and closes with OK.
    m_pSecond->SetPositionXY(6.0f, 0.0f);
    Click(dialog, CConnectWizardDialog::IDC_BACK);
    Click(dialog, CConnectWizardDialog::IDC_STRAIGHT);
    Click(dialog, CConnectWizardDialog::IDC_NEXT);
    Click(dialog, CConnectWizardDialog::IDC_NEXT);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Every picture the wizard names is drawn; the chosen kind and line show in orange, and an
// element that is no conveyor shows an empty frame.
TEST_F(ConnectWizard, PicturesFollowTheKindTheElementsAndTheChosenLines)
{
    // Each id of the tables is among the program's pictures.
    for (int nKind = 1; nKind <= 3; ++nKind)
        EXPECT_NE(CConnectWizardDialog::KindPictureId(nKind), 0) << nKind;
    struct
    {
        bool bFirst;
        int nKind, nLine, nId;
    } const aCases[] = {
        {true, 1, 1, 396}, {false, 1, 1, 395},  {true, 6, 2, 405},   {false, 6, 2, 372},
        {true, 9, 3, 401}, {false, 13, 3, 394}, {false, 10, 2, 390}, {true, 15, 2, 416},
        {true, 0, 1, 0},   {false, 16, 1, 0},   {true, 14, 1, 411},  {false, 12, 1, 385},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(CConnectWizardDialog::ElementPictureId(c.bFirst, c.nKind, c.nLine), c.nId)
            << c.bFirst << " " << c.nKind << " " << c.nLine;

    CConnectWizardDialog dialog(m_pFirst, m_pMerge); // a straight conveyor and a 3-way merge
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const auto Box = [&dialog](int nId)
    { return static_cast<QLabel*>(dialog.GetControl(nId))->pixmap(); };
    std::vector<QImage> kinds;
    for (int nId : {CConnectWizardDialog::IDC_STRAIGHT, CConnectWizardDialog::IDC_TURN,
                    CConnectWizardDialog::IDC_CURVE})
    {
        Click(dialog, nId);
        const QPixmap pixmap = Box(CConnectWizardDialog::IDC_KIND_PICTURE);
        ASSERT_FALSE(pixmap.isNull());
        EXPECT_GT(CountChosenPixels(pixmap), 100) << nId;
        kinds.push_back(pixmap.toImage());
    }
    EXPECT_NE(kinds[0], kinds[1]);
    EXPECT_NE(kinds[1], kinds[2]);
    // The loop ended on the curve, so 379 is the curve's picture, and the wizard goes on to page 2
    // with that kind.
    EXPECT_EQ(dialog.GetPictureId(CConnectWizardDialog::IDC_KIND_PICTURE), 379);

    Click(dialog, CConnectWizardDialog::IDC_NEXT);
    EXPECT_EQ(dialog.GetPictureId(CConnectWizardDialog::IDC_FIRST_PICTURE), 396);
    EXPECT_EQ(dialog.GetPictureId(CConnectWizardDialog::IDC_SECOND_PICTURE), 391);
    const QImage main = Box(CConnectWizardDialog::IDC_SECOND_PICTURE).toImage();
    Click(dialog, 2088);
    EXPECT_EQ(dialog.GetPictureId(CConnectWizardDialog::IDC_SECOND_PICTURE), 394);
    const QPixmap branch = Box(CConnectWizardDialog::IDC_SECOND_PICTURE);
    EXPECT_NE(branch.toImage(), main);
    EXPECT_GT(CountChosenPixels(branch), 50);
    dialog.grab().save(QString::fromStdString(qpath::GetTempFolder()) + "/" +
                       "qoremu_connect_wizard.png");

    // A text board is no conveyor: its box stays an empty frame.
    auto* pText = Add(new CGL3DText);
    // This dialog is neither shown nor clicked: the pictures of both ends are already set when the
    // constructor returns.
    CConnectWizardDialog other(pText, m_pSecond);
    EXPECT_EQ(other.GetPictureId(CConnectWizardDialog::IDC_FIRST_PICTURE), 0);
    EXPECT_TRUE(static_cast<QLabel*>(other.GetControl(CConnectWizardDialog::IDC_FIRST_PICTURE))
                    ->pixmap()
                    .isNull());
    EXPECT_EQ(other.GetPictureId(CConnectWizardDialog::IDC_SECOND_PICTURE), 395);
}

// A depalletizing station is linked as a straight conveyor is: each end shows the straight
// conveyor's picture and has no line to choose.
TEST_F(ConnectWizard, ADepalletizingStationIsLinkedAsAStraightConveyor)
{
    auto* pStation = Add(new CGLDePalletizingStation);
    for (const bool bFirst : {true, false})
    {
        SCOPED_TRACE(bFirst);
        // The station takes each end in turn with a plain conveyor at the other, so both ends have
        // to show the ids of a straight conveyor, 396 first and 395 second.
        CConnectWizardDialog dialog(bFirst ? pStation : m_pFirst, bFirst ? m_pSecond : pStation);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        Click(dialog, CConnectWizardDialog::IDC_NEXT);
        EXPECT_EQ(dialog.GetPictureId(CConnectWizardDialog::IDC_FIRST_PICTURE), 396);
        EXPECT_EQ(dialog.GetPictureId(CConnectWizardDialog::IDC_SECOND_PICTURE), 395);
        const int nBox = bFirst ? CConnectWizardDialog::IDC_FIRST_PICTURE
                                : CConnectWizardDialog::IDC_SECOND_PICTURE;
        EXPECT_FALSE(static_cast<QLabel*>(dialog.GetControl(nBox))->pixmap().isNull());
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_FALSE(Shown(dialog, kFirstLines[i]));
            EXPECT_FALSE(Shown(dialog, kSecondLines[i]));
        }
    }
}

// A merge of three inlets numbers its branches the other way round from its buttons: the
// straight conveyor the wizard's choice builds ends at the inlet the button names.
TEST_F(ConnectWizard, TheBuiltStraightConveyorEndsAtTheMergeInletOfTheChosenButton)
{
    struct SCase
    {
        int nButton;
        int nInlet; // the merge's inlet index the new conveyor reaches
    };
    for (const SCase& c : {SCase{2086, 0}, SCase{2087, 2}, SCase{2088, 1}})
    {
        SCOPED_TRACE(c.nButton);
        // Each round needs a new source, because its m_pNextDevice is read below to find the
        // conveyor just built. The merge is shared: every round feeds another inlet, so the links
        // of earlier rounds do not disturb the check.
        CGLElement* pFirst = Add(new CGLConveyer(0, 0, 0, "FROM", 10 + c.nButton, &m_Doc));
        CConnectWizardDialog dialog(pFirst, m_pMerge);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        Click(dialog, CConnectWizardDialog::IDC_NEXT);
        Click(dialog, c.nButton);
        Click(dialog, CConnectWizardDialog::IDC_NEXT);
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        // Build gets the choice in button order, not the result of ToElementOrder; exchanging the
        // lines beforehand would swap the two branches twice.
        CConveyerConnector(pFirst, m_pMerge, &m_Doc).Build(dialog.GetChoice());
        CGLElement* pJoin = pFirst->m_pNextDevice;
        ASSERT_NE(pJoin, nullptr);
        // rfind with position 0 can match only at the start, so this tests the prefix and leaves
        // the rest of the name open.
        EXPECT_EQ(pJoin->GetName().rfind("STRAIGHT_CONVEYER_", 0), 0u);
        EXPECT_EQ(pJoin->m_pNextDevice, m_pMerge);
        float x = 0, z = 0, y = 0, xi = 0, zi = 0, yi = 0;
        pJoin->GetOutletEnd(0, &x, &z, &y);
        m_pMerge->GetInletEnd(c.nInlet, &xi, &zi, &yi);
        EXPECT_NEAR(x, xi, 1e-4);
        EXPECT_NEAR(z, zi, 1e-4);
        // Ordered by inlet index, so that nInlet picks the link belonging to the end point
        // compared above.
        CGLElement* const apFed[3] = {m_pMerge->GetPreviousDevice(),
                                      m_pMerge->GetPreviousBranchDevice(),
                                      m_pMerge->GetPreviousBranchDevice2()};
        EXPECT_EQ(apFed[c.nInlet], pJoin);
    }
}

// A three-way decision point as the first element numbers its branches the other way round
// from its buttons: the new conveyor leaves by the exit the button names.
TEST_F(ConnectWizard, TheBuiltStraightConveyorLeavesTheCrossDecisionPointByTheChosenExit)
{
    struct SCase
    {
        int nButton;
        int nExit; // 0 main, 1 branch, 2 second branch
    };
    for (const SCase& c : {SCase{2082, 0}, SCase{2083, 2}, SCase{2084, 1}})
    {
        SCOPED_TRACE(c.nButton);
        // A new decision point for each round, since the check below wants the two exits that were
        // not chosen to be empty; a shared one would still hold the links of earlier rounds.
        auto* pPoint = Add(new CGLDecisionPointConveyer3);
        ASSERT_EQ(pPoint->GetShapeKind(), 9);
        CGLElement* pTo = Add(new CGLConveyer(9, 0, 0, "TO", 20 + c.nButton, &m_Doc));
        CConnectWizardDialog dialog(pPoint, pTo);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        Click(dialog, CConnectWizardDialog::IDC_NEXT);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(Shown(dialog, kFirstLines[i]));
        Click(dialog, c.nButton);
        Click(dialog, CConnectWizardDialog::IDC_NEXT);
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        CConveyerConnector(pPoint, pTo, &m_Doc).Build(dialog.GetChoice());
        CGLElement* const apExit[3] = {pPoint->m_pNextDevice, pPoint->m_pBranchNextDevice,
                                       pPoint->m_pBranchNextDevice2};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(apExit[i] != nullptr, i == c.nExit) << i;
        }
        ASSERT_NE(apExit[c.nExit], nullptr);
        EXPECT_EQ(apExit[c.nExit]->m_pNextDevice, pTo);
    }
}
