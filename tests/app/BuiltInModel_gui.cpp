// The main road: the program starts with the model it carries, the user starts the run and
// boxes travel on the conveyors.
#include "../support/ModelFixtures.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "elements/GL3DText.h"
#include "elements/SharedFunctions.h"
#include "platform/Messages.h"
#include "shell/MainFrame.h"
#include "shell/QoremuApp.h"
#include "shell/TimingDialogBar.h"
#include "views/qt/ModelGLWidget.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QSet>
#include <QSurfaceFormat>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

void RegisterAppResources();

namespace
{
QApplication& App()
{
    static int nArgc = 1;
    static char szName[] = "qoremu_test";
    static char* aArgv[] = {szName, nullptr};
    static QApplication* pApp = []
    {
        QSurfaceFormat::setDefaultFormat(CModelGLWidget::DefaultFormat());
        auto* p = new QApplication(nArgc, aArgv);
        RegisterAppResources();
        return p;
    }();
    return *pApp;
}

// Where one box colour shows: a clearly dominant hue, lit or in shade.
struct SColourArea
{
    int nCount = 0;
    int nMinX = 1 << 30, nMaxX = -1;
    int nMinY = 1 << 30, nMaxY = -1;
    double dSumY = 0.0;
    double MeanY() const { return nCount > 0 ? dSumY / nCount : 0.0; }
};

enum EBoxColour
{
    noBoxColour,
    red,  // the large boxes (0.9, 0.1, 0.1)
    cyan, // the small boxes (0.1, 0.8, 0.9)
};

EBoxColour BoxColourOf(const QColor& c)
{
    const int r = c.red(), g = c.green(), b = c.blue();
    if (r > 90 && g * 3 < r && b * 3 < r)
        return red;
    if (g > 90 && b > 90 && r * 3 < g && r * 3 < b)
        return cyan;
    return noBoxColour;
}

// The pixels that show a box colour in the frame and did not before the run: the sources
// show the colour of their boxes from the start, the boxes themselves only once made.
void MeasureNewColour(const QImage& before, const QImage& after, EBoxColour colour,
                      SColourArea& area)
{
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
        {
            if (BoxColourOf(after.pixelColor(x, y)) != colour ||
                BoxColourOf(before.pixelColor(x, y)) == colour)
                continue;
            ++area.nCount;
            area.dSumY += y;
            area.nMinX = std::min(area.nMinX, x);
            area.nMaxX = std::max(area.nMaxX, x);
            area.nMinY = std::min(area.nMinY, y);
            area.nMaxY = std::max(area.nMaxY, y);
        }
}
// Starts the program and shows its window at its default size; null when it does not start.
CMainFrame* ShowProgram(CQoremuApp& app)
{
    if (!app.InitInstance(false))
        return nullptr;
    CMainFrame* pFrame = app.GetMainFrame();
    pFrame->resize(1024, 768);
    return QTest::qWaitForWindowExposed(pFrame) ? pFrame : nullptr;
}

// The program started with the model it carries, its window shown at its default size and every
// message box recorded.
class QoremuProgram : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(pFrame, nullptr); }

    const bool m_bApplication = (App(), true);
    CScopedMessageRecorder recorder;
    CQoremuApp app{CQoremuApp::missingModelEnds};
    CMainFrame* pFrame = ShowProgram(app);
};

// The number of distinct colours in a part of an image.
int CountColours(const QImage& image, const QRect& rect)
{
    QSet<QRgb> colours;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}
} // namespace

TEST_F(QoremuProgram, ToolBarButtonsShowTheirOwnImagesWithTheirTextsAsTips)
{
    pFrame->UpdateCommandUI();
    QTest::qWait(50);

    // Kept for people to look at: tests/artefacts/ of the build folder.
    const QImage shot = pFrame->grab().toImage();
    QDir().mkpath("artefacts");
    const QString strShot = QDir("artefacts").absoluteFilePath("MainWindow.png");
    shot.save(strShot);
    std::printf("screenshot: %s\n", strShot.toLocal8Bit().constData());

    int nButtons = 0;
    QSet<QByteArray> images;
    for (int nBar : {128, 167})
    {
        QToolBar* pBar = pFrame->GetToolBar(nBar);
        ASSERT_NE(pBar, nullptr);
        for (QAction* pAction : pBar->actions())
        {
            auto* pButton = qobject_cast<QToolButton*>(pBar->widgetForAction(pAction));
            if (pAction->isSeparator() || pButton == nullptr)
                continue; // the floor selector
            SCOPED_TRACE(pAction->text().toStdString());
            ++nButtons;
            EXPECT_TRUE(pButton->isVisible()); // the whole bar fits the window
            EXPECT_EQ(pButton->toolButtonStyle(), Qt::ToolButtonIconOnly);
            // The animation switch and the grid tell what they switch; every other button shows
            // its text.
            const unsigned nId = pAction->data().toUInt();
            const QString strTip = nId == 32898   ? QString::fromUtf8("动画开关")
                                   : nId == 32804 ? QString::fromUtf8("网格")
                                                  : QString(pAction->text()).remove('&');
            EXPECT_EQ(pAction->toolTip(), strTip);
            const QImage image = pAction->icon().pixmap(pBar->iconSize()).toImage();
            ASSERT_FALSE(image.isNull());
            int nOpaque = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    nOpaque += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
            EXPECT_GT(nOpaque, image.width() * image.height() / 8);
            images.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()),
                                     static_cast<qsizetype>(image.sizeInBytes())));
            // The window shows it: the button is more than a plain patch of colour.
            const QRect rect(pButton->mapTo(pFrame, QPoint(0, 0)), pButton->size());
            EXPECT_GT(CountColours(shot, rect & shot.rect()), 8);
        }
    }
    EXPECT_EQ(nButtons, 11 + 23);
    EXPECT_EQ(images.size(), nButtons); // no two buttons share an image
    EXPECT_EQ(recorder.GetCount(), 0u);
}

TEST_F(QoremuProgram, StartsWithItsModelAndBoxesTravelOnceStarted)
{
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    EXPECT_GT(pDoc->GetElementCount(), 0u);
    EXPECT_TRUE(pDoc->GetPathName().ends_with(".emu"));
    EXPECT_EQ(recorder.GetCount(), 0u);

    CModelGLWidget* pView = pFrame->GetActiveView();
    ASSERT_NE(pView, nullptr);
    const QImage before = pView->grabFramebuffer();
    ASSERT_FALSE(before.isNull());

    // Fixed steps of 0.5 s, so that 100 ticks are 50 simulated seconds whatever the machine.
    pFrame->OnCommand(33633);
    auto* pStep = qobject_cast<QLineEdit*>(pFrame->GetTimingBar()->GetControl(1059));
    ASSERT_NE(pStep, nullptr);
    pStep->setText("0.5");
    pFrame->OnCommand(1071);
    ASSERT_DOUBLE_EQ(pDoc->GetFixedStep(), 0.5);

    const CDateTime start = pDoc->GetSimulationTime();
    QAction* pStart = pFrame->FindAction(32772); // "开始(&R)", F4
    ASSERT_NE(pStart, nullptr);
    pStart->trigger();
    ASSERT_TRUE(pDoc->IsRunning());
    const int nTicks = pFrame->GetTickCount();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pFrame->GetTickCount() >= nTicks + 100; }, 60000));
    EXPECT_TRUE(start < pDoc->GetSimulationTime());
    // The clocks of the timing bar move with the run.
    EXPECT_NE(pFrame->GetTimingBar()->GetControlText(1067), "");
    EXPECT_NE(pFrame->GetTimingBar()->GetControlText(1067), "00:00:00");

    int nMade = 0;
    for (CGLElement* p : pDoc->GetElements())
        if (auto* pSource = dynamic_cast<CGLPartSource*>(p))
            nMade += pSource->GetCurrentGenerationCount();
    EXPECT_GT(nMade, 10);

    const QImage image = pView->grabFramebuffer();
    ASSERT_FALSE(image.isNull());
    // Kept for people to look at: tests/artefacts/ of the build folder.
    QDir().mkpath("artefacts");
    const QString strShot = QDir("artefacts").absoluteFilePath("BuiltInModelRunning.png");
    pFrame->grab().save(strShot);
    std::printf("screenshot: %s\n", strShot.toLocal8Bit().constData());

    ASSERT_EQ(image.size(), before.size());
    SColourArea redBoxes, cyanBoxes;
    MeasureNewColour(before, image, red, redBoxes);
    MeasureNewColour(before, image, cyan, cyanBoxes);
    // Both box colours now show where there was none: the red boxes on the upper line, strung
    // out along it across the view; the cyan ones on the lower line, which turns through a
    // curve toward the bottom of the view.
    EXPECT_GT(redBoxes.nCount, 100);
    EXPECT_GT(cyanBoxes.nCount, 100);
    EXPECT_LT(redBoxes.MeanY(), cyanBoxes.MeanY());
    EXPECT_GT(redBoxes.nMaxX - redBoxes.nMinX, image.width() / 3);
    EXPECT_GT(cyanBoxes.nMaxX - cyanBoxes.nMinX, image.width() / 8);
    EXPECT_GT(cyanBoxes.nMaxY - cyanBoxes.nMinY, image.height() / 4);
    EXPECT_EQ(recorder.GetCount(), 0u);

    pStart->trigger(); // stop
    EXPECT_FALSE(pDoc->IsRunning());
}

// Once started, the program holds none of its own model's bytes: a model file opened later is read
// from that file, and it too is named after the program.
TEST_F(QoremuProgram, AModelOpenedAfterTheStartIsReadFromItsFile)
{
    CQoremuDoc* pBuiltIn = pFrame->GetActiveDocument();
    ASSERT_NE(pBuiltIn, nullptr);
    ASSERT_GT(pBuiltIn->GetElementCount(), 0u);
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("qoremu_later_" + std::to_string(::getpid()) + ".emu");
    {
        const std::vector<std::uint8_t> bytes = WriteModelFixture(SFixtureModel{});
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    CQoremuDoc* pLater = app.OpenDocumentFile(file.string());
    std::filesystem::remove(file);
    ASSERT_NE(pLater, nullptr);
    EXPECT_EQ(pLater->GetElementCount(), 0u) << "the file's model, not the built-in one";
    EXPECT_EQ(pLater->GetPathName(), pBuiltIn->GetPathName());
    EXPECT_TRUE(pLater->GetPathName().ends_with(".emu"));
    EXPECT_EQ(app.GetDocuments().size(), 2u);
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// A real mouse click in the program window selects the 3-D text board under the cursor; a
// click on the empty floor clears the selection again.
TEST_F(QoremuProgram, AClickInTheModelViewSelectsATextBoard)
{
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    CModelGLWidget* pWidget = pFrame->GetActiveView();
    ASSERT_NE(pDoc, nullptr);
    ASSERT_NE(pWidget, nullptr);
    const QImage before = pWidget->grabFramebuffer();

    // The board stands at the point the view looks at, in a colour nothing else has.
    // The board gets a number of its own, as a placed one does: the pick finds it by number.
    std::string strName;
    const int nId = pDoc->NewElementName("3D_TEXT_", strName);
    auto* pBoard = static_cast<CGL3DText*>(
        CreateElementByClassName(RUNTIME_CLASS(CGL3DText), pWidget->GetView().GetTargetX(), 0.0f,
                                 pWidget->GetView().GetTargetZ(), strName, nId, pDoc));
    pBoard->SetLines({"Pick me"}, 1);
    pDoc->AddElement(pBoard, true);
    pWidget->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pWidget->grabFramebuffer() != before; }, 5000));
    const QImage after = pWidget->grabFramebuffer();
    ASSERT_EQ(after.size(), before.size());

    // Where the board shows: the pixels that changed. The click goes to the changed pixel
    // nearest their middle whose whole 5 x 5 neighbourhood changed (lines drawn over the board
    // are not the board).
    auto changed = [&](int x, int y)
    {
        return x >= 0 && y >= 0 && x < after.width() && y < after.height() &&
               after.pixel(x, y) != before.pixel(x, y);
    };
    long nSumX = 0, nSumY = 0, nCount = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (changed(x, y))
            {
                nSumX += x;
                nSumY += y;
                ++nCount;
            }
    ASSERT_GT(nCount, 50) << "the board shows in the view";
    const QPoint middle(static_cast<int>(nSumX / nCount), static_cast<int>(nSumY / nCount));
    QPoint board(-1, -1);
    long nBest = -1;
    for (int y = 2; y < after.height() - 2; ++y)
        for (int x = 2; x < after.width() - 2; ++x)
        {
            const long nDistance = (x - middle.x()) * (x - middle.x()) +
                                   static_cast<long>(y - middle.y()) * (y - middle.y());
            if (nBest >= 0 && nDistance >= nBest)
                continue;
            bool bAll = true;
            for (int dy = -2; dy <= 2 && bAll; ++dy)
                for (int dx = -2; dx <= 2 && bAll; ++dx)
                    bAll = changed(x + dx, y + dy);
            if (bAll)
            {
                nBest = nDistance;
                board = QPoint(x, y);
            }
        }
    ASSERT_GE(nBest, 0) << "the board covers a whole pick square";

    QTest::mouseClick(pWidget, Qt::LeftButton, Qt::NoModifier, board);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pDoc->GetSelectionCount() == 1; }, 5000));
    EXPECT_EQ(pDoc->GetFirstSelected(), pBoard);

    QTest::mouseClick(pWidget, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QTest::qWait(200);
    EXPECT_EQ(pDoc->GetSelectionCount(), 0);
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// 集中显示 (32886) on the model the program carries: the sources stand at x -6.25 and 8.0, the
// sinks at 8.95 and 5.8, so W = int(15.2) = 15 and D = int(10.65) = 10; the distance fits the
// larger one, 15 + 5, and from an oblique eye every box colour shows clear of the view's edges.
TEST_F(QoremuProgram, FitAllShowsTheWholeBuiltInModel)
{
    CModelGLWidget* pWidget = pFrame->GetActiveView();
    ASSERT_NE(pWidget, nullptr);
    CQoremuView& view = pWidget->GetView();
    ASSERT_TRUE(pFrame->OnCommand(33296)); // from above
    ASSERT_TRUE(pFrame->OnCommand(32886));
    EXPECT_FLOAT_EQ(view.GetDistance(), 20.0f);
    EXPECT_FLOAT_EQ(view.GetTargetCopy()[0], (-6.25f + 8.95f) / 2.0f);
    EXPECT_FLOAT_EQ(view.GetTargetCopy()[2], (-7.65f + 3.0f) / 2.0f);

    view.SetAngles(30.0f, 20.0f);
    ASSERT_TRUE(pFrame->OnCommand(32886));
    pWidget->update();
    QTest::qWait(100);
    const QImage image = pWidget->grabFramebuffer();
    QImage blank(image.size(), image.format());
    blank.fill(Qt::black);
    for (EBoxColour colour : {red, cyan})
    {
        SCOPED_TRACE(colour);
        SColourArea area;
        MeasureNewColour(blank, image, colour, area);
        ASSERT_GT(area.nCount, 100);
        EXPECT_GT(area.nMinX, 0);
        EXPECT_LT(area.nMaxX, image.width() - 1);
        EXPECT_GT(area.nMinY, 0);
        EXPECT_LT(area.nMaxY, image.height() - 1);
    }
    EXPECT_EQ(recorder.GetCount(), 0u);
}
