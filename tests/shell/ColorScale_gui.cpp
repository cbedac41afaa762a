#include "control/service/GLRecipeManager.h"
#include "document/QoremuDoc.h"
#include "platform/Messages.h"
#include "shell/ColorScaleDialog.h"
#include "shell/ColorSwatch.h"
#include "tests/support/TestApplication.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

TEST(ColorScale, OpensPaintsTheBandAndAppliesLimitsAndColours)
{
    App();
    CQtRecipeIndicatorHost host;
    SetRecipeIndicatorHost(&host);
    {
        // Where a window stands that its manager kept no place for: its own first rectangle.
        QRect own;
        {
            CGLRecipeManager fresh;
            fresh.ToggleIndicator();
            ASSERT_NE(host.FindIndicator(fresh), nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(host.FindIndicator(fresh)));
            own = host.FindIndicator(fresh)->geometry();
            const std::array<std::int32_t, 4> kept = fresh.GetIndicatorRect();
            fresh.ToggleIndicator();
            // Closing destroys the window and stores nothing: the place is what moves and sizes
            // kept.
            EXPECT_EQ(fresh.GetIndicatorRect(), kept);
        }
        QApplication::processEvents();
        // A kept rectangle wider than any window (a damaged model file) is not taken: the window
        // opens at its own first place.
        {
            CGLRecipeManager far;
            far.SetIndicatorRect({INT32_MIN + 10, 0, INT32_MAX - 10, 100});
            far.ToggleIndicator();
            CColorScaleDialog* pFar = host.FindIndicator(far);
            ASSERT_NE(pFar, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(pFar));
            EXPECT_EQ(pFar->geometry(), own);
            far.ToggleIndicator();
        }
        QApplication::processEvents();

        CGLRecipeManager manager;
        manager.SetIndicatorRect({40, 50, 400, 150});
        manager.ToggleIndicator();
        CColorScaleDialog* pDialog = host.FindIndicator(manager);
        ASSERT_NE(pDialog, nullptr);
        EXPECT_TRUE(pDialog->isVisible());
        EXPECT_EQ(pDialog->geometry(), QRect(40, 50, 360, 100)) << "at the manager's place";
        EXPECT_FALSE(pDialog->isModal());
        EXPECT_EQ(pDialog->GetUpperEdit()->text(), "120");
        EXPECT_EQ(pDialog->GetLowerEdit()->text(), "0");
        EXPECT_EQ(pDialog->GetUpperSpin()->maximum(), 200);
        EXPECT_TRUE(pDialog->GetSwatchA()->GetEnableFlag());
        EXPECT_EQ(pDialog->GetSwatchA()->GetColour(), (std::array<float, 3>{1.0f, 0.0f, 0.0f}));
        EXPECT_EQ(pDialog->GetSwatchB()->GetColour(), (std::array<float, 3>{0.1f, 0.1f, 0.1f}));

        // The band runs from blue on the left to red on the right.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pDialog));
        const QImage image = pDialog->GetBand()->grab().toImage();
        const int w = image.width(), y = image.height() / 2;
        const QColor left = image.pixelColor(4, y), right = image.pixelColor(w - 5, y);
        EXPECT_GT(left.blue(), 100);
        EXPECT_LT(left.red(), 20);
        EXPECT_GT(right.red(), 200);
        EXPECT_LT(right.blue(), 20);

        // The spin button writes the edit; 250 typed is taken by Apply all the same.
        pDialog->GetLowerSpin()->setValue(10);
        EXPECT_EQ(pDialog->GetLowerEdit()->text(), "10");
        // The arrow keys in an edit step it as the spin button does.
        pDialog->GetLowerEdit()->setFocus();
        QTest::keyClick(pDialog->GetLowerEdit(), Qt::Key_Up);
        EXPECT_EQ(pDialog->GetLowerEdit()->text(), "11");
        QTest::keyClick(pDialog->GetLowerEdit(), Qt::Key_Down);
        QTest::keyClick(pDialog->GetLowerEdit(), Qt::Key_Down);
        EXPECT_EQ(pDialog->GetLowerEdit()->text(), "9");
        QTest::keyClick(pDialog->GetLowerEdit(), Qt::Key_Up);
        pDialog->GetUpperEdit()->setText("250");
        // A click on a swatch takes the chooser's colour (each byte / 255).
        CColorSwatch::SetChooser(
            [](QWidget*, QColor& colour)
            {
                colour = QColor(0, 51, 255);
                return true;
            });
        QTest::mouseClick(pDialog->GetSwatchB(), Qt::LeftButton);
        CColorSwatch::SetChooser([](QWidget*, QColor&) { return false; });
        QTest::mouseClick(pDialog->GetSwatchA(), Qt::LeftButton); // cancelled: unchanged
        pDialog->GetApplyButton()->click();
        EXPECT_EQ(manager.GetLowLimit(), 10);
        EXPECT_EQ(manager.GetHighLimit(), 250);
        EXPECT_EQ(manager.GetHighColour(), (std::array<float, 3>{1.0f, 0.0f, 0.0f}));
        EXPECT_EQ(manager.GetLowColour(), (std::array<float, 3>{0.0f, 0.2f, 1.0f}));
        EXPECT_TRUE(pDialog->isVisible());

        // The left edge does not size the window: it goes back to its own first rectangle, not
        // to the manager's place. The right edge sizes it, within the limits, and the manager
        // keeps the rectangle.
        pDialog->setGeometry(pDialog->geometry().adjusted(-30, 0, 0, 0));
        QTest::qWait(100);
        EXPECT_EQ(pDialog->geometry(), own);
        EXPECT_EQ(pDialog->GetInitialRect(), own);
        const QRect start = pDialog->geometry();
        pDialog->resize(start.width() + 50, start.height());
        QTest::qWait(100);
        EXPECT_EQ(pDialog->geometry().left(), start.left());
        EXPECT_EQ(pDialog->width(), start.width() + 50);
        const std::array<std::int32_t, 4>& rect = manager.GetIndicatorRect();
        EXPECT_EQ(rect[2] - rect[0], start.width() + 50);
        pDialog->resize(2000, 300);
        QTest::qWait(100);
        EXPECT_EQ(pDialog->size(), QSize(1000, 129));
        pDialog->resize(10, 10);
        QTest::qWait(100);
        EXPECT_EQ(pDialog->size(), QSize(260, 89));

        // Closing the window closes the indicator; the next opening gets a new window.
        pDialog->close();
        EXPECT_FALSE(manager.IsIndicatorShown());
        EXPECT_EQ(host.FindIndicator(manager), nullptr);
        manager.ToggleIndicator();
        pDialog = host.FindIndicator(manager);
        ASSERT_NE(pDialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pDialog));

        // Esc closes it the same way: the indicator is off and the next show/hide opens it.
        QTest::keyClick(pDialog, Qt::Key_Escape);
        EXPECT_FALSE(manager.IsIndicatorShown());
        EXPECT_EQ(host.FindIndicator(manager), nullptr);
        manager.ToggleIndicator();
        ASSERT_NE(host.FindIndicator(manager), nullptr);
        EXPECT_TRUE(manager.IsIndicatorShown());
    } // a manager that goes takes its window along
    QApplication::processEvents();
    SetRecipeIndicatorHost(nullptr);
}

// A value that is no whole number is refused with a message on Apply: the manager keeps its
// limits and colours, the window stays open with the edit to correct.
TEST(ColorScale, ApplyRefusesAValueThatIsNoWholeNumber)
{
    App();
    CQtRecipeIndicatorHost host;
    SetRecipeIndicatorHost(&host);
    {
        CGLRecipeManager manager;
        manager.ToggleIndicator();
        CColorScaleDialog* pDialog = host.FindIndicator(manager);
        ASSERT_NE(pDialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pDialog));
        CColorSwatch::SetChooser(
            [](QWidget*, QColor& colour)
            {
                colour = QColor(0, 0, 255);
                return true;
            });
        QTest::mouseClick(pDialog->GetSwatchA(), Qt::LeftButton);
        CColorSwatch::SetChooser([](QWidget*, QColor&) { return false; });
        const struct
        {
            const char* pszLower;
            const char* pszUpper;
        } aCases[] = {{"5", "many"}, {"2.5", "80"}, {"", "80"}};
        for (const auto& c : aCases)
        {
            SCOPED_TRACE(c.pszLower);
            CScopedMessageRecorder recorder;
            pDialog->GetLowerEdit()->setText(c.pszLower);
            pDialog->GetUpperEdit()->setText(c.pszUpper);
            pDialog->GetApplyButton()->click();
            EXPECT_TRUE(recorder.Contains("Please enter an integer."));
            EXPECT_EQ(manager.GetLowLimit(), 0);
            EXPECT_EQ(manager.GetHighLimit(), 120);
            EXPECT_EQ(manager.GetHighColour(), (std::array<float, 3>{1.0f, 0.0f, 0.0f}));
            EXPECT_TRUE(pDialog->isVisible());
        }
    }
    QApplication::processEvents();
    SetRecipeIndicatorHost(nullptr);
}

// A typed value and a colour chosen in a swatch become the manager's when they are applied, not
// before.
TEST(ColorScale, TypedValuesAndChosenColoursAreTheManagersOnceApplied)
{
    App();
    CQtRecipeIndicatorHost host;
    SetRecipeIndicatorHost(&host);
    {
        CQoremuDoc doc;
        ASSERT_TRUE(doc.OnCreationCommand(33875));
        doc.ExecutePlacement();
        auto* pManager = dynamic_cast<CGLRecipeManager*>(doc.GetElements().front());
        ASSERT_NE(pManager, nullptr);
        doc.SelectElement(pManager);
        ASSERT_TRUE(doc.OnCreationCommand(33876));
        CColorScaleDialog* pDialog = host.FindIndicator(*pManager);
        ASSERT_NE(pDialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pDialog));

        pDialog->GetUpperEdit()->setText("150");
        EXPECT_EQ(pManager->GetHighLimit(), 120);
        pDialog->GetApplyButton()->click();
        EXPECT_EQ(pManager->GetHighLimit(), 150);

        CColorSwatch::SetChooser(
            [](QWidget*, QColor& colour)
            {
                colour = QColor(0, 255, 0);
                return true;
            });
        QTest::mouseClick(pDialog->GetSwatchB(), Qt::LeftButton);
        CColorSwatch::SetChooser([](QWidget*, QColor&) { return false; });
        EXPECT_EQ(pManager->GetLowColour(), (std::array<float, 3>{0.1f, 0.1f, 0.1f}));
        pDialog->GetApplyButton()->click();
        EXPECT_EQ(pManager->GetLowColour(), (std::array<float, 3>{0.0f, 1.0f, 0.0f}));
        ASSERT_TRUE(doc.OnCreationCommand(33876));
    }
    QApplication::processEvents();
    SetRecipeIndicatorHost(nullptr);
}

// A change of height moves every control by that much; a change of width stretches the band,
// moves what stands right of it by the change and the apply button by half of it.
TEST(ColorScale, ControlsFollowTheBottomEdgeAndTheRightEdge)
{
    App();
    CQtRecipeIndicatorHost host;
    SetRecipeIndicatorHost(&host);
    {
        CGLRecipeManager manager;
        manager.SetIndicatorRect({40, 50, 400, 139});
        manager.ToggleIndicator();
        CColorScaleDialog* pDialog = host.FindIndicator(manager);
        ASSERT_NE(pDialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pDialog));
        const std::vector<QWidget*> controls = {pDialog->GetSwatchB(),   pDialog->GetLowerEdit(),
                                                pDialog->GetLowerSpin(), pDialog->GetBand(),
                                                pDialog->GetUpperEdit(), pDialog->GetUpperSpin(),
                                                pDialog->GetSwatchA(),   pDialog->GetApplyButton()};
        const auto Places = [&]
        {
            std::vector<QRect> v;
            for (QWidget* p : controls)
                v.push_back(p->geometry());
            return v;
        };
        const std::vector<QRect> before = Places();
        pDialog->resize(pDialog->width(), pDialog->height() + 30);
        QTest::qWait(100);
        const std::vector<QRect> taller = Places();
        for (std::size_t i = 0; i < controls.size(); ++i)
        {
            EXPECT_EQ(taller[i].top(), before[i].top() + 30)
                << controls[i]->objectName().toStdString();
            EXPECT_EQ(taller[i].size(), before[i].size())
                << controls[i]->objectName().toStdString();
        }
        pDialog->resize(pDialog->width() + 100, pDialog->height());
        QTest::qWait(100);
        const std::vector<QRect> wider = Places();
        EXPECT_EQ(wider[0], taller[0]) << "the left swatch stays";
        EXPECT_EQ(wider[3].width(), taller[3].width() + 100) << "the band stretches";
        for (std::size_t i : {4u, 5u, 6u})
            EXPECT_EQ(wider[i].left(), taller[i].left() + 100)
                << controls[i]->objectName().toStdString();
        EXPECT_EQ(wider[7].left(), taller[7].left() + 50) << "the apply button by half";
        pDialog->close();
    }
    QApplication::processEvents();
    SetRecipeIndicatorHost(nullptr);
}

// Moving the window keeps its new place in the manager, size and all: the next opening stands
// there.
TEST(ColorScale, AMovedWindowOpensAgainWhereItWasMovedTo)
{
    App();
    CQtRecipeIndicatorHost host;
    SetRecipeIndicatorHost(&host);
    {
        CGLRecipeManager manager;
        manager.SetIndicatorRect({40, 50, 400, 150});
        manager.ToggleIndicator();
        CColorScaleDialog* pDialog = host.FindIndicator(manager);
        ASSERT_NE(pDialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pDialog));
        pDialog->move(pDialog->x() + 70, pDialog->y() + 30);
        QTest::qWait(100);
        EXPECT_EQ(manager.GetIndicatorRect(), (std::array<std::int32_t, 4>{110, 80, 470, 180}));
        manager.ToggleIndicator();
        QApplication::processEvents();
        manager.ToggleIndicator();
        pDialog = host.FindIndicator(manager);
        ASSERT_NE(pDialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pDialog));
        EXPECT_EQ(pDialog->geometry(), QRect(110, 80, 360, 100));
        pDialog->close();
    }
    QApplication::processEvents();
    SetRecipeIndicatorHost(nullptr);
}
