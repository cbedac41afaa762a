#include "control/jobs/GLJobManager.h"
#include "document/ConnectInfoSink.h"
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"
#include "elements/NamedConnections.h"
#include "elements/SharedFunctions.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "shell/AutoWareHouseDialog.h"
#include "shell/ColorSwatch.h"
#include "shell/ConnectInfoDialog.h"
#include "shell/DocumentShell.h"
#include "shell/FloorListDialog.h"
#include "shell/FloorPropertySheet.h"
#include "shell/MainFrame.h"
#include "shell/QoremuApp.h"
#include "shell/SplashDialog.h"
#include "shell/TimingDialogBar.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/TestEnvironment.h"
#include "views/QoremuView.h"
#include "views/qt/ModelGLWidget.h"
#include "workers/GLInstructionListMan.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QSurfaceFormat>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
QApplication& AppWithoutNativeDialogs()
{
    static int nArgc = 1;
    static char szName[] = "qoremu_test";
    static char* aArgv[] = {szName, nullptr};
    static QApplication* pApp = []
    {
        QSurfaceFormat::setDefaultFormat(CModelGLWidget::DefaultFormat());
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        return new QApplication(nArgc, aArgv);
    }();
    return *pApp;
}

// Runs fn on the next modal dialog of type T once it shows (the caller then opens it).
template <class T, class F> void OnNextModal(F fn)
{
    auto* pTimer = new QTimer(qApp);
    QObject::connect(pTimer, &QTimer::timeout, pTimer,
                     [pTimer, fn]
                     {
                         if (auto* pDialog = qobject_cast<T*>(QApplication::activeModalWidget()))
                         {
                             pTimer->stop();
                             pTimer->deleteLater();
                             fn(pDialog);
                         }
                     });
    pTimer->start(20);
}

// Chooses a file as a user does: the name typed into the dialog's name field. Selecting alone
// leaves the field as it was while the field has the focus, and the dialog then has no file.
void ChooseInFileDialog(QFileDialog* pDialog, const QString& strPath)
{
    pDialog->selectFile(strPath);
    if (auto* pName = pDialog->findChild<QLineEdit*>("fileNameEdit"))
        pName->setText(strPath);
}

// A small model written by our own writer: a document with two named elements.
std::vector<std::uint8_t> WriteSmallModel()
{
    CQoremuDoc source;
    for (int i = 0; i < 2; ++i)
    {
        auto* p = new CGLElement;
        p->m_strName = "ELEMENT_" + std::to_string(i + 1);
        p->m_nId = i + 1;
        p->SetLocalX(3.0f * static_cast<float>(i));
        source.AddElement(p, true);
    }
    CArchive ar;
    source.Serialize(ar);
    return ar.GetBuffer();
}

std::filesystem::path TempModelPath(const char* pszName)
{
    // One folder a process: two checkouts testing at once do not share their files.
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                                      ("qoremu_shell_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir / pszName;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST(ConvertFileFilter, PairsBecomeQtFilters)
{
    EXPECT_EQ(ConvertFileFilter("txt file (*.txt)|*.txt|All Files (*.*)|*.*||"),
              "txt file (*.txt);;All Files (*.*)");
    EXPECT_EQ(ConvertFileFilter(""), "");
    EXPECT_EQ(ConvertFileFilter("Models (*.emu)|*.emu"), "Models (*.emu)");
}

// A value outside 0.001 .. 100 gets the range message, then the limit is shown and the dialog
// stays open; a text that is no number gets the number message and stays as typed.
TEST(CMaxTimeStepDialog, ValueOutsideTheLimitsShowsTheLimitAndStaysOpen)
{
    AppWithoutNativeDialogs();
    struct
    {
        const char* pszText;
        bool bAccepted;
        const char* pszShown;
        const char* pszMessage;
    } const aCases[] = {
        {"500", false, "100", "Please enter a number between 0.001 and 100."},
        {"0.0005", false, "0.001", "Please enter a number between 0.001 and 100."},
        {"abc", false, "abc", "Please enter a number."},
        {"0.05", true, "0.05", nullptr},
        {"100", true, "100", nullptr},
        {"0.001", true, "0.001", nullptr},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszText);
        CScopedMessageRecorder recorder;
        CMaxTimeStepDialog dialog;
        dialog.SetValue(0.1);
        dialog.open();
        dialog.GetAcknowledged()->setChecked(true);
        dialog.GetEdit()->setText(c.pszText);
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.bAccepted);
        EXPECT_EQ(dialog.isVisible(), !c.bAccepted);
        EXPECT_EQ(dialog.GetEdit()->text().toStdString(), c.pszShown);
        if (c.bAccepted)
        {
            EXPECT_DOUBLE_EQ(dialog.GetValue(), std::stod(c.pszShown));
        }
        ASSERT_EQ(recorder.GetCount(), c.pszMessage != nullptr ? 1u : 0u);
        if (c.pszMessage != nullptr)
        {
            EXPECT_EQ(recorder.GetMessages()[0].m_strText, c.pszMessage);
        }
    }
}

TEST(CQtDocumentShell, EnvironmentSheetChangesFloorsAndGridThatTheViewDraws)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(pDoc->GetPathName(), app.GetBuiltInPathName());

    pFrame->OnCommand(33293);
    CQtDocumentShell* pShell = app.FindShell(pDoc);
    ASSERT_NE(pShell, nullptr);
    CFLoorPropertySheet* pSheet = pShell->GetEnvironmentSheet();
    ASSERT_NE(pSheet, nullptr);
    EXPECT_TRUE(pSheet->isVisible());
    // The open sheet is activated, not built again, and the document fills nothing anew: an
    // underlay drawn since stays as it is.
    pDoc->SetFloorSettingA(0, 0);
    pFrame->OnCommand(33293);
    EXPECT_EQ(pShell->GetEnvironmentSheet(), pSheet);
    EXPECT_EQ(pDoc->GetUnderlayRebuildFlags()[0], 0);

    EXPECT_EQ(pSheet->windowTitle().toStdString(), "环境设定");
    // Four pages in order; shown, not edited: each is disabled.
    QTabWidget* pTabs = pSheet->GetTabs();
    ASSERT_EQ(pTabs->count(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(pTabs->widget(i)->objectName().toStdString(),
                  std::vector<std::string>({"645", "642", "646", "647"})[i]);
        EXPECT_FALSE(pTabs->widget(i)->isEnabled());
    }
    ASSERT_NE(pSheet->findChild<QPushButton*>("12321"), nullptr);

    // Lengths show in the document's unit (millimetres by default). Apply hands over what the
    // pages hold.
    CFloorPropertyPage2* pFloors = pSheet->GetPage2();
    ASSERT_EQ(pFloors->GetFloorCount(), pDoc->GetFloorCount());
    const auto edit = [pSheet](int nId)
    { return pSheet->findChild<QLineEdit*>(QString::number(nId)); };
    EXPECT_EQ(edit(1879)->text(), "50000");
    while (pFloors->GetFloorCount() < 6)
        pFloors->AddFloor();
    pFloors->SelectFloor(0);
    edit(1879)->setText("30000");                            // length
    edit(1880)->setText("not a size");                       // keeps its value
    pSheet->findChild<QCheckBox*>("1878")->setChecked(true); // floor shown
    pFloors->SelectFloor(5);
    edit(1881)->setText("18000"); // elevation of the new sixth floor
    edit(1856)->setText("2000");  // grid spacing
    pSheet->findChild<QPushButton*>("12321")->click();

    EXPECT_EQ(pDoc->GetFloorCount(), 6);
    EXPECT_DOUBLE_EQ(pDoc->GetFloorRecord(0)->m_dSizeX, 30.0);
    EXPECT_DOUBLE_EQ(pDoc->GetFloorRecord(0)->m_dSizeZ, 50.0);
    EXPECT_EQ(pDoc->GetFloorRecord(0)->m_bPlate, 1);
    EXPECT_DOUBLE_EQ(pDoc->GetFloorElevation(5), 18.0);
    EXPECT_DOUBLE_EQ(pDoc->GetGrid().m_dSpacing, 2.0);

    // The floor value list: a line per floor as the sheet now shows them.
    ASSERT_NE(pFloors->findChild<QPushButton*>("1836"), nullptr);
    pFloors->ShowFloorList(); // the button's own action; the page is shown disabled
    ASSERT_NE(pFloors->GetFloorList(), nullptr);
    EXPECT_TRUE(pFloors->GetFloorList()->isVisible());
    const QStringList lines =
        pFloors->GetFloorList()->GetList()->toPlainText().split("\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[0].startsWith("1F  30000  50000  0.0000")) << lines[0].toStdString();
    EXPECT_TRUE(lines[5].startsWith("6F  50000  50000  18000")) << lines[5].toStdString();
    // It lists the model's floors: one added in the sheet shows once it is applied.
    const auto ListedFloors = [pFloors]
    {
        return pFloors->GetFloorList()
            ->GetList()
            ->toPlainText()
            .split("\n", Qt::SkipEmptyParts)
            .size();
    };
    pFloors->AddFloor();
    pFloors->ShowFloorList();
    EXPECT_EQ(ListedFloors(), 6);
    pSheet->findChild<QPushButton*>("12321")->click();
    EXPECT_EQ(ListedFloors(), 7);

    CModelGLWidget* pView = pFrame->GetActiveView();
    ASSERT_NE(pView, nullptr);
    ASSERT_FALSE(pView->grabFramebuffer().isNull());
    EXPECT_DOUBLE_EQ(pView->GetView().GetFloorExtent()[0], 30.0);
    EXPECT_DOUBLE_EQ(pView->GetView().GetFloorExtent()[1], 50.0);
    pSheet->close();
    pFrame->grab().save(QString::fromStdString(qpath::GetTempFolder()) + "/" +
                        "qoremu_floor_plate.png");
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// The background colour and the three editing steps of the sheet reach the document on Apply;
// the views clear to the model's background, and the sheet opened again shows what was applied.
TEST(CQtDocumentShell, EnvironmentSheetAppliesTheBackgroundAndTheIntervalSteps)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    pFrame->OnCommand(33293);
    CQtDocumentShell* pShell = app.FindShell(pDoc);
    ASSERT_NE(pShell, nullptr);
    CFLoorPropertySheet* pSheet = pShell->GetEnvironmentSheet();
    ASSERT_NE(pSheet, nullptr);
    auto* pBack = pSheet->findChild<CColorSwatch*>("33643");
    ASSERT_NE(pBack, nullptr);
    EXPECT_FLOAT_EQ(pBack->GetColour()[2], pDoc->GetBackground()[2]) << "filled from the model";

    pBack->SetColour({1.0f, 0.0f, 0.0f});
    const int anIds[3] = {1858, 1859, 1857}; // dimension, angle and scale steps
    for (int i = 0; i < 3; ++i)
    {
        auto* pList = pSheet->findChild<QComboBox*>(QString::number(anIds[i]));
        ASSERT_NE(pList, nullptr);
        pList->setCurrentIndex(2 - i);
    }
    pSheet->findChild<QPushButton*>("12321")->click();
    EXPECT_FLOAT_EQ(pDoc->GetBackground()[0], 1.0f);
    EXPECT_FLOAT_EQ(pDoc->GetBackground()[1], 0.0f);
    EXPECT_FLOAT_EQ(pDoc->GetBackground()[2], 0.0f);
    EXPECT_EQ(pDoc->GetDimensionInterval(), 2);
    EXPECT_EQ(pDoc->GetAngleInterval(), 1);
    EXPECT_EQ(pDoc->GetScaleInterval(), 0);

    // The view clears to the model's background: a corner pixel, away from the floor.
    CModelGLWidget* pView = pFrame->GetActiveView();
    ASSERT_NE(pView, nullptr);
    pView->GetView().OnCommand(32804); // grid off
    const QImage image = pView->grabFramebuffer();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(1, 1), QColor(255, 0, 0));

    pSheet->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    pFrame->OnCommand(33293);
    pSheet = pShell->GetEnvironmentSheet();
    ASSERT_NE(pSheet, nullptr);
    EXPECT_FLOAT_EQ(pSheet->findChild<CColorSwatch*>("33643")->GetColour()[0], 1.0f);
    EXPECT_EQ(pSheet->findChild<QComboBox*>("1858")->currentIndex(), 2);
    EXPECT_EQ(pSheet->findChild<QComboBox*>("1859")->currentIndex(), 1);
    pSheet->close();
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// The control page names the units of its values: the display length beside the auto-connect
// distance, the display time beside the redraw interval and the name display time; the
// dimension steps follow the length unit.
TEST(CQtDocumentShell, EnvironmentSheetsControlPageNamesTheUnitsOfItsValues)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    pDoc->SetUnits(4, 0, 1); // feet, metres per minute, minutes
    pFrame->OnCommand(33293);
    CFLoorPropertySheet* pSheet = app.FindShell(pDoc)->GetEnvironmentSheet();
    ASSERT_NE(pSheet, nullptr);
    const auto Label = [pSheet](int nId)
    {
        const QLabel* p = pSheet->findChild<QLabel*>(QString::number(nId));
        return p != nullptr ? p->text().toStdString() : std::string("(none)");
    };
    EXPECT_EQ(Label(1888), "feet");
    EXPECT_EQ(Label(1889), LoadResourceString(386));
    EXPECT_EQ(Label(1890), LoadResourceString(386));
    auto* pDimension = pSheet->findChild<QComboBox*>("1858");
    ASSERT_NE(pDimension, nullptr);
    EXPECT_EQ(pDimension->itemText(0), "10");
    pSheet->close();
    EXPECT_EQ(recorder.GetCount(), 0u);
}

namespace
{
// The floor sheet of a model of four floors, shown with the document's settings.
CFLoorPropertySheet* ShowFloorSheet(CQoremuDoc& doc)
{
    doc.SetFloorCount(4);
    CEnvironmentSettings settings;
    doc.FillEnvironmentSettings(settings);
    auto* pSheet = new CFLoorPropertySheet(doc);
    pSheet->SetValues(settings);
    pSheet->show();
    return pSheet;
}
} // namespace

// The floor page adds floors with the defaults, keeps one layer on, loads and releases a
// drawing; Cancel leaves the document's floors as they were.
TEST(CFLoorPropertySheet, FloorPageAddsFloorsKeepsALayerAndCancelDropsWhatWasAdded)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuDoc doc;
    CFLoorPropertySheet* pSheet = ShowFloorSheet(doc);
    CFloorPropertyPage2* pPage = pSheet->GetPage2();
    auto* pList = pSheet->findChild<QComboBox*>("1893");
    ASSERT_EQ(pList->count(), 4);

    pPage->AddFloor();
    ASSERT_EQ(pList->count(), 5);
    EXPECT_EQ(pList->itemText(4).toStdString(), "5F的设定");
    EXPECT_EQ(pPage->GetSelected(), 4);
    const CEnvironmentSettings::SFloor& added = pPage->GetFloor(4);
    EXPECT_DOUBLE_EQ(added.m_dElevation, 12000.0); // 4 storeys of 3 m, in millimetres
    EXPECT_DOUBLE_EQ(added.m_dSizeX, 50000.0);
    EXPECT_DOUBLE_EQ(added.m_dSizeZ, 50000.0);
    EXPECT_EQ(added.m_nUnderlayLayers, 255);

    // Clearing the last ticked layer box shows 439 and leaves layer 1.
    for (int nLayer = 2; nLayer <= 8; ++nLayer)
        pPage->ToggleLayer(nLayer);
    EXPECT_EQ(pPage->GetFloor(4).m_nUnderlayLayers, 1);
    EXPECT_EQ(recorder.GetCount(), 0u);
    pPage->ToggleLayer(1);
    EXPECT_EQ(pPage->GetFloor(4).m_nUnderlayLayers, 1);
    ASSERT_EQ(recorder.GetCount(), 1u);
    EXPECT_EQ(recorder.GetMessages()[0].m_strText, "所有的图层属性处于关闭状态。\n最少选择一个。");
    EXPECT_TRUE(pSheet->findChild<QCheckBox*>("1851")->isChecked());

    // A drawing: chosen, it is shown with the floor; released, its settings start over.
    auto* pFile = pSheet->findChild<QPushButton*>("1883");
    auto* pScale = pSheet->findChild<QLineEdit*>("1884");
    EXPECT_EQ(pFile->text().toStdString(), "读取 DXF");
    EXPECT_FALSE(pScale->isEnabledTo(pPage));
    CFloorPropertyPage2::SetFileChooser([](QWidget*) { return std::string("plan.dxf"); });
    pPage->ToggleDrawingFile();
    EXPECT_EQ(pPage->GetFloor(4).m_Drawing.m_strFileName, "plan.dxf");
    EXPECT_EQ(pPage->GetFloor(4).m_bUnderlay, 1);
    EXPECT_EQ(pPage->GetFloor(4).m_bPlate, 1);
    EXPECT_EQ(pFile->text().toStdString(), "取消 DXF");
    EXPECT_TRUE(pScale->isEnabledTo(pPage));
    EXPECT_FALSE(pSheet->findChild<QCheckBox*>("1878")->isEnabledTo(pPage));
    // 2162: the centre from the header's extents as the drawing lies on the floor (metres, the
    // drawing's y running against the floor's z), scaled, cut to an integer, in the display
    // unit (mm).
    const std::filesystem::path plan = TempModelPath("plan.dxf");
    {
        std::ofstream out(plan, std::ios::binary);
        out << "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n1000\n20\n-500\n9\n$EXTMAX\n10\n"
               "2001\n20\n4501\n0\nENDSEC\n0\nEOF\n";
    }
    CFloorPropertyPage2::SetFileChooser([plan](QWidget*) { return plan.string(); });
    pPage->ToggleDrawingFile();
    pPage->ToggleDrawingFile();
    ASSERT_EQ(pPage->GetFloor(4).m_Drawing.m_strFileName, plan.string());
    pSheet->findChild<QLineEdit*>("1884")->setText("1.5");
    pPage->CentreFromDrawingHeader();
    // 1.5005 m and -2.0005 m times 1.5: 2.25075 and -3.00075, cut to 2 and -3
    EXPECT_DOUBLE_EQ(pPage->GetFloor(4).m_Drawing.m_dLength1, 2000.0);
    EXPECT_DOUBLE_EQ(pPage->GetFloor(4).m_Drawing.m_dLength2, -3000.0);
    EXPECT_EQ(pSheet->findChild<QLineEdit*>("2156")->text(), "2000");
    EXPECT_EQ(pSheet->findChild<QLineEdit*>("2157")->text(), "-3000");
    pPage->ToggleDrawingFile();
    EXPECT_TRUE(pPage->GetFloor(4).m_Drawing.m_strFileName.empty());
    EXPECT_EQ(pPage->GetFloor(4).m_nUnderlayLayers, 255);
    EXPECT_EQ(pFile->text().toStdString(), "读取 DXF");
    CFloorPropertyPage2::SetFileChooser([](QWidget*) { return std::string(); });
    pPage->ToggleDrawingFile(); // cancelled: nothing changes
    EXPECT_TRUE(pPage->GetFloor(4).m_Drawing.m_strFileName.empty());
    // Releasing a floor's drawing clears the document's drawing values of that floor at once.
    doc.SetFloorSettingA(0, 1);
    doc.SetFloorSettingB(0, 1);
    doc.SetFloorSettingC(0, 3);
    pPage->SelectFloor(0);
    CFloorPropertyPage2::SetFileChooser([](QWidget*) { return std::string("plan.dxf"); });
    pPage->ToggleDrawingFile();
    EXPECT_EQ(doc.GetFloorSetting(0), 1) << "choosing a file changes only the sheet";
    pPage->ToggleDrawingFile();
    EXPECT_EQ(doc.GetFloorSetting(0), 0);
    EXPECT_EQ(doc.GetUnderlayRebuildFlags()[0], 0);
    EXPECT_EQ(doc.GetUnderlayLayerMasks()[0], 255);
    CFloorPropertyPage2::SetFileChooser([](QWidget*) { return std::string(); });

    // The control page's dimension steps follow the unit (millimetres here).
    auto* pSteps = pSheet->findChild<QComboBox*>("1858");
    ASSERT_EQ(pSteps->count(), 3);
    EXPECT_EQ(pSteps->itemText(0), "1000");
    EXPECT_EQ(pSteps->itemText(2), "10");

    QPointer<CFLoorPropertySheet> pGuard(pSheet);
    pSheet->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(doc.GetFloorCount(), 4);
    EXPECT_TRUE(pGuard.isNull()) << "the sheet goes with its window";
}

TEST(CFLoorPropertySheet, TheCentreFromTheHeaderWaitsUntilTheDocumentHasLoadedTheDrawing)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuDoc doc;
    CFLoorPropertySheet* pSheet = ShowFloorSheet(doc);
    CFloorPropertyPage2* pPage = pSheet->GetPage2();
    auto* pFromHeader = pSheet->findChild<QPushButton*>("2162");
    auto* pScale = pSheet->findChild<QLineEdit*>("1884");
    ASSERT_NE(pFromHeader, nullptr);
    EXPECT_FALSE(pFromHeader->isEnabledTo(pPage));

    // A file chosen in the sheet has no data yet: the header button stays off until Apply.
    CFloorPropertyPage2::SetFileChooser([](QWidget*) { return std::string("plan.dxf"); });
    pPage->ToggleDrawingFile();
    EXPECT_TRUE(pScale->isEnabledTo(pPage));
    EXPECT_FALSE(pFromHeader->isEnabledTo(pPage));
    pSheet->Apply();
    EXPECT_TRUE(pFromHeader->isEnabledTo(pPage));

    // A sheet opened on a model whose drawing is loaded offers it at once.
    CEnvironmentSettings loaded;
    doc.FillEnvironmentSettings(loaded);
    auto* pSecond = new CFLoorPropertySheet(doc);
    pSecond->SetValues(loaded);
    EXPECT_TRUE(pSecond->findChild<QPushButton*>("2162")->isEnabledTo(pSecond->GetPage2()));

    // Released, the drawing's data is gone with it.
    pPage->ToggleDrawingFile();
    EXPECT_FALSE(pFromHeader->isEnabledTo(pPage));
    CFloorPropertyPage2::SetFileChooser([](QWidget*) { return std::string(); });
    delete pSecond;
    delete pSheet;
}

// The drawing and the database file dialogs complete a name typed without extension with
// their own: "plan_typed" opens "plan_typed.DXF", "project_typed" opens "project_typed.mdb".
TEST(CFLoorPropertySheet, FileDialogsCompleteATypedNameWithTheirExtension)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuDoc doc;
    CFLoorPropertySheet* pSheet = ShowFloorSheet(doc);
    const std::filesystem::path plan = TempModelPath("plan_typed.DXF");
    const std::filesystem::path project = TempModelPath("project_typed.mdb");
    std::ofstream(plan, std::ios::binary | std::ios::trunc) << "0\nEOF\n";
    std::ofstream(project, std::ios::binary | std::ios::trunc) << "mdb";
    const auto TypeIntoNextDialog = [](const std::filesystem::path& file)
    {
        const QString strTyped =
            QString::fromStdString((file.parent_path() / file.stem()).string());
        OnNextModal<QFileDialog>(
            [strTyped](QFileDialog* pDialog)
            {
                ChooseInFileDialog(pDialog, strTyped);
                // A dialog that looks for the bare name says it is not there: give up.
                QTimer::singleShot(1000, pDialog,
                                   [pDialog]
                                   {
                                       if (auto* pBox = qobject_cast<QMessageBox*>(
                                               QApplication::activeModalWidget()))
                                           pBox->done(0);
                                       pDialog->reject();
                                   });
                QMetaObject::invokeMethod(pDialog, "accept");
            });
    };
    CFloorPropertyPage2::SetFileChooser({}); // the file dialog itself
    TypeIntoNextDialog(plan);
    pSheet->GetPage2()->ToggleDrawingFile();
    EXPECT_EQ(pSheet->GetPage2()->GetFloor(0).m_Drawing.m_strFileName, plan.string());

    TypeIntoNextDialog(project);
    pSheet->GetPage4()->ChooseFile();
    EXPECT_EQ(pSheet->findChild<QLineEdit*>("1837")->text().toStdString(), project.string());
    EXPECT_TRUE(pSheet->findChild<QCheckBox*>("1835")->isChecked());

    CFloorPropertyPage2::SetFileChooser([](QWidget*) { return std::string(); });
    delete pSheet;
    std::filesystem::remove(plan);
    std::filesystem::remove(project);
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// The database button's dialog offers "工程表.mdb" with the mdb and all-files filters, the
// drawing button's "*.DXF" with the DXF and all-files filters; cancelled, neither changes the
// sheet.
TEST(CFLoorPropertySheet, TheFileDialogsOfferTheirNameAndFilters)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    pFrame->OnCommand(33293);
    CFLoorPropertySheet* pSheet = app.FindShell(pDoc)->GetEnvironmentSheet();
    ASSERT_NE(pSheet, nullptr);
    struct SOffered
    {
        std::string strName, strSuffix;
        QStringList filters;
    };
    const auto CancelNextDialog = [](SOffered& offered)
    {
        OnNextModal<QFileDialog>(
            [&offered](QFileDialog* pDialog)
            {
                if (auto* pName = pDialog->findChild<QLineEdit*>("fileNameEdit"))
                    offered.strName = pName->text().toStdString();
                offered.strSuffix = pDialog->defaultSuffix().toStdString();
                offered.filters = pDialog->nameFilters();
                pDialog->reject();
            });
    };
    SOffered database;
    CancelNextDialog(database);
    pSheet->GetPage4()->ChooseFile(); // the button's own action; the page is shown disabled
    EXPECT_EQ(database.strName, "工程表.mdb");
    EXPECT_EQ(database.strSuffix, "mdb");
    EXPECT_EQ(database.filters, (QStringList{"mdb file (*.mdb)", "All Files (*.*)"}));
    EXPECT_FALSE(pSheet->findChild<QCheckBox*>("1835")->isChecked());
    EXPECT_TRUE(pSheet->findChild<QLineEdit*>("1837")->text().isEmpty());

    SOffered drawing;
    CancelNextDialog(drawing);
    CFloorPropertyPage2::SetFileChooser({}); // the file dialog itself
    pSheet->GetPage2()->ToggleDrawingFile();
    CFloorPropertyPage2::SetFileChooser([](QWidget*) { return std::string(); });
    EXPECT_EQ(drawing.strName, "*.DXF");
    EXPECT_EQ(drawing.strSuffix, "DXF");
    EXPECT_EQ(drawing.filters, (QStringList{"DXF files (*.DXF)", "All Files (*.*)"}));
    EXPECT_TRUE(pSheet->GetPage2()->GetFloor(0).m_Drawing.m_strFileName.empty());
    EXPECT_EQ(pSheet->findChild<QPushButton*>("1883")->text().toStdString(), "读取 DXF");
    pSheet->close();
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// The centre taken from the drawing's header, once applied, puts the loaded drawing in the
// middle of the floor: a red line that runs 10 m along the drawing's y lies half in front of
// the floor's centre and half behind it.
TEST(CFLoorPropertySheet, TheCentreFromTheHeaderPutsTheDrawingInTheMiddleOfTheFloor)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    pDoc->SetBackground(0.0f, 0.0f, 0.0f);
    const std::filesystem::path plan = TempModelPath("plan_centred.dxf");
    std::ofstream(plan, std::ios::binary | std::ios::trunc)
        << "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n-1000\n20\n0\n9\n$EXTMAX\n10\n1000\n20\n"
           "10000\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
           "0\nLINE\n62\n1\n10\n0\n20\n0\n30\n0\n11\n0\n21\n10000\n31\n0\n0\nENDSEC\n0\nEOF\n";
    pFrame->OnCommand(33293);
    CFLoorPropertySheet* pSheet = app.FindShell(pDoc)->GetEnvironmentSheet();
    ASSERT_NE(pSheet, nullptr);
    CFloorPropertyPage2::SetFileChooser([plan](QWidget*) { return plan.string(); });
    pSheet->GetPage2()->ToggleDrawingFile();
    CFloorPropertyPage2::SetFileChooser([](QWidget*) { return std::string(); });
    // Applied, the drawing is loaded and the header button offered; its centre is applied to
    // the drawing as loaded.
    pSheet->findChild<QPushButton*>("12321")->click();
    EXPECT_TRUE(pSheet->findChild<QPushButton*>("2162")->isEnabledTo(pSheet->GetPage2()));
    pSheet->GetPage2()->CentreFromDrawingHeader();
    EXPECT_EQ(pSheet->findChild<QLineEdit*>("2156")->text(), "0");
    EXPECT_EQ(pSheet->findChild<QLineEdit*>("2157")->text(), "-5000");
    pSheet->findChild<QPushButton*>("12321")->click();
    ASSERT_EQ(pDoc->GetFloorRecord(0)->m_Drawing.m_bLoaded, 1);

    CModelGLWidget* pView = pFrame->GetActiveView();
    ASSERT_NE(pView, nullptr);
    pView->GetView().OnCommand(32804); // grid off
    const QImage image = pView->grabFramebuffer();
    ASSERT_FALSE(image.isNull());
    int nAbove = 0, nBelow = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 80 && c.blue() < 80)
                ++(y < image.height() / 2 ? nAbove : nBelow);
        }
    EXPECT_GT(nAbove, 3) << "the far half of the line";
    EXPECT_GT(nBelow, 3) << "the near half of the line";
    pSheet->close();
    std::filesystem::remove(plan);
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// The floor value list only reads the model's floors: with the list open, Apply leaves each
// floor's drawing rebuild mark at the floor's drawing switch, as the model then saves it.
TEST(CFLoorPropertySheet, TheFloorListReadsTheModelWithoutMarkingItsDrawings)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    pDoc->SetFloorCount(2);
    pFrame->OnCommand(33293);
    CFLoorPropertySheet* pSheet = app.FindShell(pDoc)->GetEnvironmentSheet();
    ASSERT_NE(pSheet, nullptr);
    pSheet->GetPage2()->ShowFloorList();
    ASSERT_NE(pSheet->GetPage2()->GetFloorList(), nullptr);
    pSheet->findChild<QPushButton*>("12321")->click();
    EXPECT_EQ(pDoc->GetUnderlayRebuildFlags(), (std::vector<int>{0, 0}));
    pSheet->GetPage2()->SelectFloor(1);
    EXPECT_EQ(pDoc->GetUnderlayRebuildFlags(), (std::vector<int>{0, 0}));
    const std::string strLines =
        pSheet->GetPage2()->GetFloorList()->GetList()->toPlainText().toStdString();
    EXPECT_EQ(strLines.substr(0, 2), "1F");
    EXPECT_NE(strLines.find("2F"), std::string::npos);
    pSheet->close();
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// The sheet's OK (1) and Cancel (2): Cancel after adding a floor leaves the model's floors as
// they were; OK hands the added floor over. Either way the sheet goes and the model forgets it.
TEST(CFLoorPropertySheet, OkHandsTheAddedFloorOverAndCancelDropsIt)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    pDoc->SetFloorCount(4);
    CQtDocumentShell* pShell = app.FindShell(pDoc);
    ASSERT_NE(pShell, nullptr);
    for (const char* pszButton : {"2", "1"})
    {
        pFrame->OnCommand(33293);
        QPointer<CFLoorPropertySheet> pSheet = pShell->GetEnvironmentSheet();
        ASSERT_FALSE(pSheet.isNull());
        pSheet->GetPage2()->AddFloor();
        auto* pButton = pSheet->findChild<QPushButton*>(pszButton);
        ASSERT_NE(pButton, nullptr) << pszButton;
        pButton->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(pSheet.isNull()) << pszButton;
        EXPECT_EQ(pShell->GetEnvironmentSheet(), nullptr) << pszButton;
    }
    ASSERT_EQ(pDoc->GetFloorCount(), 5) << "only OK's floor";
    EXPECT_DOUBLE_EQ(pDoc->GetFloorElevation(4), 12.0);
    EXPECT_DOUBLE_EQ(pDoc->GetFloorRecord(4)->m_dSizeX, 50.0);
    EXPECT_DOUBLE_EQ(pDoc->GetFloorRecord(4)->m_dSizeZ, 50.0);
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// The drawing's display scale shows as the model holds it (0.1, not 0.1000000015) and Apply
// hands the same scale back.
TEST(CFLoorPropertySheet, TheDrawingScaleShowsAsTheModelHoldsIt)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    const struct
    {
        float fScale;
        const char* pszText;
    } kCases[] = {
        {0.1f, "0.1"}, {0.3f, "0.3"}, {1.5f, "1.5"}, {2.35f, "2.35"}, {0.0001f, "0.0001"}};
    for (const auto& [fScale, pszText] : kCases)
    {
        pDoc->GetFloorRecord(0)->m_Drawing.m_fScale = fScale;
        pFrame->OnCommand(33293);
        QPointer<CFLoorPropertySheet> pSheet = app.FindShell(pDoc)->GetEnvironmentSheet();
        ASSERT_FALSE(pSheet.isNull());
        auto* pScale = pSheet->findChild<QLineEdit*>("1884");
        ASSERT_NE(pScale, nullptr);
        EXPECT_EQ(pScale->text().toStdString(), pszText) << fScale;
        pSheet->findChild<QPushButton*>("12321")->click();
        EXPECT_EQ(pDoc->GetFloorRecord(0)->m_Drawing.m_fScale, fScale);
        pSheet->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// The floor value list shows, each time it paints, the floors of the model in the active
// window: with two models open, activating the other one and repainting the list lists its floors.
TEST(CFLoorPropertySheet, TheFloorListShowsTheActiveModelsFloorsWhenItPaints)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CQoremuDoc* pFirst = app.GetDocuments().at(0);
    pFirst->SetFloorCount(2);
    CQoremuDoc* pSecond = app.OpenEmptyDocument("second.emu");
    ASSERT_NE(pSecond, nullptr);
    pSecond->SetFloorCount(3);
    pSecond->GetFloorRecord(2)->m_dSizeX = 12.5; // 12500 mm
    QMdiArea* pArea = pFrame->GetMdiArea();
    CChildFrame* pFirstChild = app.FindViews(pFirst)->GetFrames().at(0);
    CChildFrame* pSecondChild = app.FindViews(pSecond)->GetFrames().at(0);
    pArea->setActiveSubWindow(pFirstChild);
    ASSERT_EQ(pFrame->GetActiveDocument(), pFirst);
    pFrame->OnCommand(33293);
    CFLoorPropertySheet* pSheet = app.FindShell(pFirst)->GetEnvironmentSheet();
    ASSERT_NE(pSheet, nullptr);
    pSheet->GetPage2()->ShowFloorList();
    CFloorListDialog* pList = pSheet->GetPage2()->GetFloorList();
    ASSERT_NE(pList, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pList));
    EXPECT_TRUE(pList->GetList()->isEnabled()) << "a window of its own, not a part of the page";
    const auto Lines = [pList]
    { return pList->GetList()->toPlainText().split("\n", Qt::SkipEmptyParts); };
    EXPECT_EQ(Lines().size(), 2);

    pArea->setActiveSubWindow(pSecondChild);
    ASSERT_EQ(pFrame->GetActiveDocument(), pSecond);
    pList->GetList()->viewport()->repaint();
    QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].startsWith("3F  12500  50000")) << lines[2].toStdString();

    pArea->setActiveSubWindow(pFirstChild);
    pList->GetList()->viewport()->repaint();
    EXPECT_EQ(Lines().size(), 2);
    pSheet->close();
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// The control page's three step lists: the dimension steps follow the length unit (mm, cm, then
// the coarser units), the angle and scale steps are the same in every unit.
TEST(CFLoorPropertySheet, ControlPageOffersTheStepsOfTheLengthUnit)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    const struct
    {
        int nUnit;
        QStringList dimension;
    } kCases[] = {
        {0, {"1000", "100", "10"}}, {1, {"100", "10", "1"}}, {2, {"10", "1", "0.1"}},
        {3, {"10", "1", "0.1"}},    {4, {"10", "1", "0.1"}},
    };
    const auto Items = [](const QComboBox* pList)
    {
        QStringList items;
        for (int i = 0; pList != nullptr && i < pList->count(); ++i)
            items << pList->itemText(i);
        return items;
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.nUnit);
        CQoremuDoc doc;
        doc.SetUnits(c.nUnit, 0, 0);
        CFLoorPropertySheet* pSheet = ShowFloorSheet(doc);
        EXPECT_EQ(Items(pSheet->findChild<QComboBox*>("1858")), c.dimension);
        EXPECT_EQ(Items(pSheet->findChild<QComboBox*>("1859")), (QStringList{"10", "1", "0.1"}));
        EXPECT_EQ(Items(pSheet->findChild<QComboBox*>("1857")), (QStringList{"1.0", "0.5", "0.1"}));
        delete pSheet;
    }
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// The floor page's defaults for the selected floor (1854), the drawing's show box (1847), which
// holds the floor shown while it is on, and the release of a drawing, which puts its display
// scale, centre and show box back.
TEST(CFLoorPropertySheet, FloorDefaultsTheDrawingShowBoxAndAReleasedDrawing)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuDoc doc;
    CFLoorPropertySheet* pSheet = ShowFloorSheet(doc);
    CFloorPropertyPage2* pPage = pSheet->GetPage2();
    const auto Edit = [pSheet](int nId)
    { return pSheet->findChild<QLineEdit*>(QString::number(nId)); };
    auto* pShown = pSheet->findChild<QCheckBox*>("1878");
    auto* pDxfShown = pSheet->findChild<QCheckBox*>("1847");
    ASSERT_NE(pShown, nullptr);
    ASSERT_NE(pDxfShown, nullptr);

    // Defaults of the third floor: 50 m square, centred, 2 storeys of 3 m up, not shown, green.
    pPage->SelectFloor(2);
    for (int nId : {1879, 1880, 1881, 1885, 1886})
        Edit(nId)->setText("1234");
    pShown->setChecked(true);
    pSheet->findChild<CColorSwatch*>("1882")->SetColour({1.0f, 1.0f, 1.0f});
    pPage->SelectFloor(0);
    pPage->SelectFloor(2);
    ASSERT_DOUBLE_EQ(pPage->GetFloor(2).m_dSizeX, 1234.0);
    pPage->SetDefaults();
    const CEnvironmentSettings::SFloor& f = pPage->GetFloor(2);
    EXPECT_DOUBLE_EQ(f.m_dSizeX, 50000.0);
    EXPECT_DOUBLE_EQ(f.m_dSizeZ, 50000.0);
    EXPECT_DOUBLE_EQ(f.m_dElevation, 6000.0);
    EXPECT_DOUBLE_EQ(f.m_dOffsetX, 0.0);
    EXPECT_DOUBLE_EQ(f.m_dOffsetZ, 0.0);
    EXPECT_EQ(f.m_bPlate, 0);
    EXPECT_FLOAT_EQ(f.m_fPlateR, 0.2f);
    EXPECT_FLOAT_EQ(f.m_fPlateG, 0.3f);
    EXPECT_FLOAT_EQ(f.m_fPlateB, 0.2f);
    EXPECT_EQ(Edit(1881)->text(), "6000");
    EXPECT_EQ(Edit(1885)->text(), "0");
    EXPECT_FALSE(pShown->isChecked());

    // A drawing: its show box off lets the floor's own box be changed again, on holds it shown.
    CFloorPropertyPage2::SetFileChooser([](QWidget*) { return std::string("plan.dxf"); });
    pPage->ToggleDrawingFile();
    CFloorPropertyPage2::SetFileChooser([](QWidget*) { return std::string(); });
    EXPECT_TRUE(pDxfShown->isChecked());
    EXPECT_FALSE(pShown->isEnabledTo(pPage));
    emit pDxfShown->clicked(false); // the box's own action; the page is shown disabled
    EXPECT_EQ(pPage->GetFloor(2).m_bUnderlay, 0);
    EXPECT_EQ(pPage->GetFloor(2).m_bPlate, 1) << "the floor stays as it was shown";
    EXPECT_TRUE(pShown->isEnabledTo(pPage));
    pShown->setChecked(false);
    emit pDxfShown->clicked(true);
    EXPECT_EQ(pPage->GetFloor(2).m_bUnderlay, 1);
    EXPECT_EQ(pPage->GetFloor(2).m_bPlate, 1);
    EXPECT_TRUE(pShown->isChecked());
    EXPECT_FALSE(pShown->isEnabledTo(pPage));

    // Released: display scale 1, centre 0, not shown, and the drawing's controls are off.
    Edit(1884)->setText("2.5");
    Edit(2156)->setText("100");
    Edit(2157)->setText("-200");
    pPage->ToggleDrawingFile();
    EXPECT_FLOAT_EQ(pPage->GetFloor(2).m_Drawing.m_fScale, 1.0f);
    EXPECT_DOUBLE_EQ(pPage->GetFloor(2).m_Drawing.m_dLength1, 0.0);
    EXPECT_DOUBLE_EQ(pPage->GetFloor(2).m_Drawing.m_dLength2, 0.0);
    EXPECT_EQ(pPage->GetFloor(2).m_bUnderlay, 0);
    EXPECT_EQ(Edit(1884)->text(), "1");
    EXPECT_EQ(Edit(2156)->text(), "0");
    EXPECT_FALSE(pDxfShown->isChecked());
    EXPECT_FALSE(pDxfShown->isEnabledTo(pPage));
    EXPECT_FALSE(Edit(1884)->isEnabledTo(pPage));
    EXPECT_TRUE(pShown->isEnabledTo(pPage));
    delete pSheet;
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// The database page: its button and path follow the box when the sheet opens, and each click of
// the box flips them.
TEST(CFLoorPropertySheet, DatabaseBoxFlipsItsButtonAndPath)
{
    AppWithoutNativeDialogs();
    for (const int bDatabase : {0, 1})
    {
        SCOPED_TRACE(bDatabase);
        CQoremuDoc doc;
        doc.SetFloorCount(4);
        CEnvironmentSettings settings;
        doc.FillEnvironmentSettings(settings);
        settings.m_bDatabase = bDatabase;
        settings.m_strDatabasePath = "plant.mdb";
        CFLoorPropertySheet sheet(doc);
        sheet.SetValues(settings);
        CFloorPropertyPage4* pPage = sheet.GetPage4();
        auto* pUse = sheet.findChild<QCheckBox*>("1835");
        auto* pChoose = sheet.findChild<QPushButton*>("1836");
        auto* pPath = sheet.findChild<QLineEdit*>("1837");
        ASSERT_NE(pUse, nullptr);
        ASSERT_NE(pChoose, nullptr);
        ASSERT_NE(pPath, nullptr);
        EXPECT_EQ(pUse->isChecked(), bDatabase != 0);
        EXPECT_EQ(pPath->text(), "plant.mdb");
        for (int nClicks = 0; nClicks < 3; ++nClicks)
        {
            const bool bEnabled = (bDatabase != 0) != (nClicks % 2 != 0);
            EXPECT_EQ(pChoose->isEnabledTo(pPage), bEnabled) << nClicks;
            EXPECT_EQ(pPath->isEnabledTo(pPage), bEnabled) << nClicks;
            emit pUse->clicked(!pUse->isChecked()); // the box's own action
        }
    }
}

TEST(CFloorPropertyPage1, PreviewGridLinesFollowTheSpacingInMillimetres)
{
    const struct
    {
        double dSpacing;
        const char* pszUnit;
        int nPixels;
    } kCases[] = {
        {1.0, "feet", 7}, {10.0, "feet", 75}, // 300.48 mm a foot here: 75.12 pixels
        {1.0, "m", 25},   {10.0, "cm", 2},    {1.0, "inch", 1},
        {1.0, "mm", 1},   {-5.0, "m", 1},     {2000.0, "mm", 50},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(CFloorPropertyPage1::PreviewStep(c.dSpacing, c.pszUnit), c.nPixels)
            << c.dSpacing << c.pszUnit;
}

// A model in feet with a grid of one foot: the sheet's preview draws its grid lines from pixel 2
// on, 7 pixels apart (300.48 x 25 x 0.001 = 7.512, cut to 7), across and down, in the grid
// colour on the background colour.
TEST(CFloorPropertyPage1, APreviewOfAOneFootGridInFeetHasALineEverySevenPixels)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    pDoc->SetUnits(4, 0, 0);
    pDoc->GetGrid().m_dSpacing = 0.305; // one foot of the display unit
    pDoc->GetGrid().m_fColorR = 1.0f;
    pDoc->GetGrid().m_fColorG = 1.0f;
    pDoc->GetGrid().m_fColorB = 1.0f;
    pDoc->SetBackground(0.0f, 0.0f, 0.0f);
    pFrame->OnCommand(33293);
    CFLoorPropertySheet* pSheet = app.FindShell(pDoc)->GetEnvironmentSheet();
    ASSERT_NE(pSheet, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pSheet));
    EXPECT_EQ(pSheet->findChild<QLineEdit*>("1856")->text(), "1");
    EXPECT_EQ(pSheet->findChild<QLabel*>("1887")->text(), "feet");
    const QImage image = pSheet->GetPage1()->GetPreview()->grab().toImage();
    ASSERT_GT(image.width(), 40);
    ASSERT_GT(image.height(), 40);
    const QColor grid(255, 255, 255), back(0, 0, 0);
    std::string strColumns, strRows;
    for (int i = 0; i < 31; ++i)
    {
        // Row 5 and column 5 lie between two lines of the other direction.
        strColumns += image.pixelColor(i, 5) == grid   ? '|'
                      : image.pixelColor(i, 5) == back ? '.'
                                                       : '?';
        strRows += image.pixelColor(5, i) == grid   ? '-'
                   : image.pixelColor(5, i) == back ? '.'
                                                    : '?';
    }
    EXPECT_EQ(strColumns, "..|......|......|......|......|");
    EXPECT_EQ(strRows, "..-......-......-......-......-");
    pSheet->close();
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// A colour shows, and goes to the chooser, as its components times 255 cut to whole bytes:
// 0.3 is 76 and 0.25 is 63, not the rounded 77 and 64.
TEST(CColorSwatch, ShowsAndOffersTheColourInBytesCutNotRounded)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuDoc doc;
    doc.SetBackground(0.0f, 0.0f, 0.25f);
    CFLoorPropertySheet* pSheet = ShowFloorSheet(doc);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pSheet));
    pSheet->GetTabs()->setCurrentIndex(0);
    QWidget* pPreview = pSheet->GetPage1()->GetPreview();
    EXPECT_EQ(pPreview->grab().toImage().pixelColor(0, 0), QColor(0, 0, 63)) << "the background";
    pSheet->GetTabs()->setCurrentIndex(1);
    auto* pFloorColour = pSheet->findChild<CColorSwatch*>("1882");
    ASSERT_NE(pFloorColour, nullptr);
    const QImage floor = pFloorColour->grab().toImage();
    EXPECT_EQ(floor.pixelColor(floor.width() / 2, floor.height() / 2), QColor(51, 76, 51));

    // A click opens the chooser with that colour; taken as it is, each byte / 255.
    CColorSwatch swatch;
    swatch.SetColour({0.2f, 0.3f, 0.2f});
    swatch.SetEnableFlag(true);
    swatch.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&swatch));
    QColor offered;
    CColorSwatch::SetChooser(
        [&offered](QWidget*, QColor& colour)
        {
            offered = colour;
            return true;
        });
    QTest::mouseClick(&swatch, Qt::LeftButton);
    CColorSwatch::SetChooser([](QWidget*, QColor&) { return false; });
    EXPECT_EQ(offered, QColor(51, 76, 51));
    EXPECT_FLOAT_EQ(swatch.GetColour()[1], 76.0f / 255.0f);
    delete pSheet;
    EXPECT_EQ(recorder.GetCount(), 0u);
}

TEST(CQtDocumentShell, RunModeCommandsAndRefusedStepKeepTheDocumentsValues)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    CTimingDialogBar* pBar = pFrame->GetTimingBar();
    auto* pStep = qobject_cast<QLineEdit*>(pBar->GetControl(1059));
    ASSERT_NE(pStep, nullptr);

    pFrame->OnCommand(33633);
    EXPECT_TRUE(pDoc->IsFixedStepMode());
    EXPECT_TRUE(pStep->isEnabled());
    EXPECT_TRUE(pFrame->FindAction(33633)->isChecked());
    EXPECT_FALSE(pFrame->FindAction(33632)->isChecked());

    const double dBefore = pDoc->GetFixedStep();
    struct
    {
        const char* pszText;
        double dStep;
        std::size_t nMessages;
    } const aCases[] = {
        {"abc", dBefore, 1},
        {"0.2", 0.2, 0},
        {"1000", 0.2, 1}, // out of the bar's range: the previous valid value stays
        {"0.5", 0.5, 0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszText);
        recorder.Clear();
        pStep->setText(c.pszText);
        pFrame->OnCommand(1071);
        EXPECT_DOUBLE_EQ(pDoc->GetFixedStep(), c.dStep);
        EXPECT_EQ(recorder.GetCount(), c.nMessages);
    }

    const int nAnimation = pDoc->GetAnimation();
    pFrame->OnCommand(32898);
    EXPECT_NE(pDoc->GetAnimation(), nAnimation);
    EXPECT_EQ(pFrame->FindAction(32898)->isChecked(), pDoc->GetAnimation() != 0);

    // The redraw-interval button toggles the throttle and shows it as its check mark.
    QAction* pInterval = pFrame->FindAction(32900);
    ASSERT_NE(pInterval, nullptr);
    EXPECT_EQ(pInterval->text(), QString::fromUtf8("使重画时间间隔有效"));
    const int nInterval = pDoc->GetRedrawIntervalSwitch();
    pFrame->OnCommand(32900);
    EXPECT_NE(pDoc->GetRedrawIntervalSwitch(), nInterval);
    EXPECT_EQ(pFrame->GetCommandState(32900).m_nCheck, pDoc->GetRedrawIntervalSwitch());

    pFrame->OnCommand(33632);
    EXPECT_TRUE(pDoc->IsRealTimeMode());
    EXPECT_FALSE(pStep->isEnabled());
    EXPECT_EQ(pFrame->GetCommandState(33632).m_nCheck, 1);
    EXPECT_EQ(pFrame->GetCommandState(33633).m_nCheck, 0);
    // The menu shows the mark on real time only.
    EXPECT_EQ(pFrame->FindAction(33632)->text(), QString::fromUtf8("现实时间(&T)"));
    EXPECT_TRUE(pFrame->FindAction(33632)->isChecked());
    EXPECT_FALSE(pFrame->FindAction(33633)->isChecked());

    // The option switch shows its state as the command's check mark.
    EXPECT_EQ(pFrame->GetCommandState(33699).m_nCheck, 0);
    EXPECT_TRUE(pFrame->OnCommand(33699));
    EXPECT_EQ(pFrame->GetCommandState(33699).m_nCheck, 1);
    EXPECT_TRUE(pFrame->OnCommand(33699));
    EXPECT_EQ(pFrame->GetCommandState(33699).m_nCheck, 0);
}

TEST(CQoremuApp, ModelWrittenByOurWriterOpensFromBytesAndThroughTheOpenCommand)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    const std::vector<std::uint8_t> bytes = WriteSmallModel();
    ASSERT_FALSE(bytes.empty());
    const std::filesystem::path path = TempModelPath("small.emu");
    {
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();

    // The start-up road of the built-in model: bytes in memory, the program's path name.
    CQoremuDoc* pBuiltIn = app.OpenDocumentFromBytes(bytes, app.GetBuiltInPathName());
    ASSERT_NE(pBuiltIn, nullptr) << (recorder.GetCount() ? recorder.GetMessages()[0].m_strText
                                                         : "");
    EXPECT_EQ(pBuiltIn->GetElementCount(), 2u);
    EXPECT_NE(pBuiltIn->FindElement("ELEMENT_2"), nullptr);
    EXPECT_EQ(pBuiltIn->GetPathName(), app.GetBuiltInPathName());

    // With a document active, opening is disabled; with none it opens.
    pFrame->UpdateCommandUI();
    EXPECT_FALSE(pFrame->FindAction(57601)->isEnabled());
    for (CChildFrame* pChild : pFrame->GetChildFrames())
        pChild->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.GetDocuments().empty(); }, 5000));
    pFrame->UpdateCommandUI();
    EXPECT_TRUE(pFrame->FindAction(57601)->isEnabled());

    const QString strPath = QString::fromStdString(path.string());
    OnNextModal<QFileDialog>(
        [strPath](QFileDialog* pDialog)
        {
            ChooseInFileDialog(pDialog, strPath);
            QMetaObject::invokeMethod(pDialog, "accept");
        });
    pFrame->OnCommand(57601);
    ASSERT_EQ(app.GetDocuments().size(), 1u);
    CQoremuDoc* pOpened = app.GetDocuments()[0];
    EXPECT_EQ(pOpened->GetElementCount(), 2u);
    // An opened model is named after the program as well, whatever file it came from.
    EXPECT_EQ(pOpened->GetPathName(), app.GetBuiltInPathName());
    EXPECT_EQ(pFrame->GetActiveDocument(), pOpened);
    EXPECT_EQ(recorder.GetCount(), 0u);

    // A damaged file is refused with a message and opens nothing.
    const std::filesystem::path damaged = TempModelPath("damaged.emu");
    {
        std::ofstream file(damaged, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size() / 2));
    }
    EXPECT_EQ(app.OpenDocumentFile(damaged.string()), nullptr);
    EXPECT_EQ(recorder.GetCount(), 1u);
    EXPECT_EQ(app.GetDocuments().size(), 1u);

    // A name that is no model file (a pipe nobody writes, an endless device, a folder) is
    // refused at once with its cause, and opens nothing.
    const std::filesystem::path fifo = TempModelPath("pipe.emu");
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::pair<std::string, const char*> aNoModels[] = {
        {fifo.string(), "it is a pipe"},
        {"/dev/zero", "it is a device"},
        {fifo.parent_path().string(), "it is a folder"},
    };
    for (const auto& [strPath, pszCause] : aNoModels)
    {
        SCOPED_TRACE(strPath);
        recorder.Clear();
        EXPECT_EQ(app.OpenDocumentFile(strPath), nullptr);
        ASSERT_EQ(recorder.GetCount(), 1u);
        EXPECT_EQ(recorder.GetMessages()[0].m_strText.rfind("Cannot read the file " + strPath, 0),
                  0u);
        EXPECT_TRUE(recorder.Contains(pszCause)) << recorder.GetMessages()[0].m_strText;
        EXPECT_EQ(app.GetDocuments().size(), 1u);
    }
    std::filesystem::remove(fifo);

    // A large file that does not start as a model is refused from its first bytes, not read.
    const std::filesystem::path large = TempModelPath("large.emu");
    {
        std::ofstream file(large, std::ios::binary);
        file << "not a model at all";
    }
    std::filesystem::resize_file(large, std::uintmax_t{512} << 20);
    recorder.Clear();
    EXPECT_EQ(app.OpenDocumentFile(large.string()), nullptr);
    ASSERT_EQ(recorder.GetCount(), 1u);
    EXPECT_TRUE(recorder.Contains("The model file is of version"))
        << recorder.GetMessages()[0].m_strText;
    EXPECT_EQ(app.GetDocuments().size(), 1u);
    std::filesystem::remove(large);
}

TEST(CMaxTimeStepDialog, NothingIsEditableUntilTheWarningIsAcknowledgedAndOkStoresTheCorrectedValue)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    const double dBefore = pDoc->GetMaxSubStep();

    // Not acknowledged: the value, the default button and OK are off; Cancel keeps the value.
    bool bSeen = false;
    OnNextModal<CMaxTimeStepDialog>(
        [&](CMaxTimeStepDialog* p)
        {
            bSeen = true;
            EXPECT_EQ(p->windowTitle(), "更改模拟时间间隔");
            const QGroupBox* pWarning = p->findChild<QGroupBox*>();
            ASSERT_NE(pWarning, nullptr);
            EXPECT_EQ(pWarning->title(), "警告");
            const QLabel* pText = pWarning->findChild<QLabel*>();
            ASSERT_NE(pText, nullptr);
            EXPECT_TRUE(pText->text().startsWith("   更改此参数"));
            EXPECT_EQ(p->GetAcknowledged()->text(), "我已领会上述事项");
            EXPECT_FALSE(p->GetEdit()->isEnabled());
            EXPECT_FALSE(p->GetDefaultButton()->isEnabled());
            EXPECT_FALSE(p->GetOkButton()->isEnabled());
            p->GetEdit()->setText("5");
            p->accept(); // refused while not acknowledged
            EXPECT_TRUE(p->isVisible());
            p->reject();
        });
    pFrame->OnCommand(33637);
    EXPECT_TRUE(bSeen);
    EXPECT_DOUBLE_EQ(pDoc->GetMaxSubStep(), dBefore);

    // 150: 100 is shown and the dialog stays; the second OK stores 100.
    OnNextModal<CMaxTimeStepDialog>(
        [](CMaxTimeStepDialog* p)
        {
            p->GetAcknowledged()->click();
            EXPECT_TRUE(p->GetOkButton()->isEnabled());
            p->GetEdit()->setText("150");
            p->GetOkButton()->click();
            EXPECT_TRUE(p->isVisible());
            EXPECT_EQ(p->GetEdit()->text(), "100");
            p->GetOkButton()->click();
        });
    pFrame->OnCommand(33637);
    EXPECT_DOUBLE_EQ(pDoc->GetMaxSubStep(), 100.0);

    // The default button puts 0.1 back; 0.001 passes at once.
    OnNextModal<CMaxTimeStepDialog>(
        [](CMaxTimeStepDialog* p)
        {
            p->GetAcknowledged()->setChecked(true);
            p->GetDefaultButton()->click();
            EXPECT_EQ(p->GetEdit()->text(), "0.1");
            p->GetEdit()->setText("0.001");
            p->GetOkButton()->click();
        });
    pFrame->OnCommand(33637);
    EXPECT_DOUBLE_EQ(pDoc->GetMaxSubStep(), 0.001);
}

// The timing bar's start-date button opens the dialog on the model's start date and time; Cancel
// keeps them, OK takes the chosen day and time, and the start day becomes that day at midnight.
TEST(CStartTimeDialog, TheStartDateButtonSetsTheModelsStartOnlyOnOk)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    pDoc->SetStartDate(CDateTime(2001, 2, 3, 4, 5, 6));
    for (const bool bOk : {false, true})
    {
        SCOPED_TRACE(bOk);
        bool bShown = false;
        OnNextModal<CStartTimeDialog>(
            [bOk, &bShown](CStartTimeDialog* p)
            {
                bShown = true;
                EXPECT_EQ(p->GetCalendar()->selectedDate(), QDate(2001, 2, 3));
                EXPECT_EQ(p->GetTimePicker()->time(), QTime(4, 5, 6));
                EXPECT_EQ(p->GetTimePicker()->displayFormat(), "HH:mm:ss");
                p->GetCalendar()->setSelectedDate(QDate(2026, 12, 24));
                p->GetTimePicker()->setTime(QTime(8, 30, 15));
                if (bOk)
                    p->accept();
                else
                    p->reject();
            });
        pFrame->OnCommand(33663);
        EXPECT_TRUE(bShown);
        const CDateTime start = pDoc->GetStartDate();
        const CDateTime day = pDoc->GetStartDay();
        if (bOk)
        {
            EXPECT_EQ(start.Format("%Y/%m/%d %H:%M:%S"), "2026/12/24 08:30:15");
            EXPECT_EQ(day.Format("%Y/%m/%d %H:%M:%S"), "2026/12/24 00:00:00");
        }
        else
        {
            EXPECT_EQ(start.Format("%Y/%m/%d %H:%M:%S"), "2001/02/03 04:05:06");
        }
    }
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// A day the calendar offers but no start date can hold (one before the year 100) gives the model
// the current date and time to the whole second instead, and the timing bar then shows that
// start.
TEST(CStartTimeDialog, ADayNoStartDateCanHoldStartsTheModelNow)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CScopedTestClock clock(39115.5 + 15.25 / 86400.0); // 2 February 2007, 12:00:15 and a quarter
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    for (const QDate& day : {QDate(1, 1, 1), QDate(99, 12, 31)})
    {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        pDoc->SetStartDate(CDateTime(2001, 2, 3, 4, 5, 6));
        bool bShown = false;
        OnNextModal<CStartTimeDialog>(
            [&day, &bShown](CStartTimeDialog* p)
            {
                bShown = true;
                p->GetCalendar()->setSelectedDate(day);
                EXPECT_EQ(p->GetCalendar()->selectedDate(), day) << "the calendar offers it";
                p->GetTimePicker()->setTime(QTime(8, 30, 15));
                p->accept();
            });
        pFrame->OnCommand(33663);
        EXPECT_TRUE(bShown);
        EXPECT_EQ(pDoc->GetStartDate().Format("%Y/%m/%d %H:%M:%S"), "2007/02/02 12:00:15");
        EXPECT_EQ(pDoc->GetStartDay().Format("%Y/%m/%d %H:%M:%S"), "2007/02/02 00:00:00");
        app.OnTick();
        EXPECT_EQ(pFrame->GetTimingBar()->GetControlText(1067), "12:00:15");
        EXPECT_EQ(pFrame->GetTimingBar()->GetControlText(1069), "02/02/2007");
    }
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// A long operation's progress window stands centred on the screen above the other windows, with
// the operation's caption, text and range; its steps fill the bar and it goes when the operation
// lets it go.
TEST(CProgressDialog, ALongOperationsWindowIsCentredOnTheScreenOnTopAndGoesWithIt)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CQoremuDoc* pDoc = app.GetMainFrame()->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    const auto Shown = []
    {
        QList<CProgressDialog*> shown;
        for (QWidget* pWidget : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<CProgressDialog*>(pWidget); p != nullptr && p->isVisible())
                shown.push_back(p);
        return shown;
    };
    {
        std::unique_ptr<CProgressWindow> pProgress = pDoc->OpenProgress("Routes", "Making", 10);
        ASSERT_NE(pProgress, nullptr);
        const QList<CProgressDialog*> shown = Shown();
        ASSERT_EQ(shown.size(), 1);
        CProgressDialog* pDialog = shown.front();
        EXPECT_FALSE(pDialog->isModal());
        EXPECT_TRUE(pDialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(pDialog->windowTitle(), "Routes");
        ASSERT_NE(pDialog->findChild<QLabel*>(), nullptr);
        EXPECT_EQ(pDialog->findChild<QLabel*>()->text(), "Making");
        const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
        const QPoint dialogCentre = pDialog->frameGeometry().center();
        EXPECT_LE(std::abs(dialogCentre.x() - centre.x()), 1) << "centred across the screen";
        EXPECT_LE(std::abs(dialogCentre.y() - centre.y()), 1) << "centred down the screen";
        EXPECT_EQ(pDialog->GetProgress()->minimum(), 0);
        EXPECT_EQ(pDialog->GetProgress()->maximum(), 10);
        pProgress->Step(4);
        EXPECT_EQ(pDialog->GetProgress()->value(), 4);
        pProgress->Step(6);
        EXPECT_EQ(pDialog->GetProgress()->value(), 10) << "ten steps of ten fill the bar";
    }
    EXPECT_TRUE(Shown().isEmpty()) << "the window goes with the operation";
    EXPECT_EQ(recorder.GetCount(), 0u);
}

TEST(CUnitsDialog, FeetShowAFootAsOneAndCancelKeepsTheDocumentsUnits)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    const int nLength = pDoc->GetLengthUnit(), nSpeed = pDoc->GetSpeedUnit(),
              nTime = pDoc->GetTimeUnit();

    // Every list changed, then Cancel.
    OnNextModal<CUnitsDialog>(
        [](CUnitsDialog* p)
        {
            EXPECT_EQ(p->GetList(CUnitsDialog::IDC_LENGTH)->count(), 5);
            EXPECT_EQ(p->GetList(CUnitsDialog::IDC_TIME)->count(), 3);
            EXPECT_EQ(p->GetList(CUnitsDialog::IDC_SPEED)->count(), 1);
            EXPECT_EQ(p->GetList(CUnitsDialog::IDC_LENGTH)->itemText(4), "feet");
            EXPECT_EQ(p->windowTitle(), "设定单位系列");
            ASSERT_NE(p->findChild<QGroupBox*>(), nullptr);
            EXPECT_EQ(p->findChild<QGroupBox*>()->title(), "单位系列");
            for (int nId : {CUnitsDialog::IDC_LENGTH, CUnitsDialog::IDC_TIME})
            {
                QComboBox* pList = p->GetList(nId);
                pList->setCurrentIndex((pList->currentIndex() + 1) % pList->count());
                emit pList->activated(pList->currentIndex());
            }
            p->reject();
        });
    pFrame->OnCommand(33077);
    EXPECT_EQ(pDoc->GetLengthUnit(), nLength);
    EXPECT_EQ(pDoc->GetSpeedUnit(), nSpeed);
    EXPECT_EQ(pDoc->GetTimeUnit(), nTime);

    // Feet and minutes, then OK.
    OnNextModal<CUnitsDialog>(
        [](CUnitsDialog* p)
        {
            QComboBox* pLength = p->GetList(CUnitsDialog::IDC_LENGTH);
            pLength->setCurrentIndex(4);
            emit pLength->activated(4);
            QComboBox* pTime = p->GetList(CUnitsDialog::IDC_TIME);
            pTime->setCurrentIndex(1);
            emit pTime->activated(1);
            p->accept();
        });
    pFrame->OnCommand(33077);
    EXPECT_EQ(pDoc->GetLengthUnit(), 4);
    EXPECT_EQ(pDoc->GetTimeUnit(), 1);
    EXPECT_EQ(pDoc->GetSpeedUnit(), nSpeed);
    EXPECT_DOUBLE_EQ(pDoc->ToDisplayUnits(0.305), 1.0);
    EXPECT_DOUBLE_EQ(pDoc->ToDisplayTime(120.0), 2.0);

    // Opened again, the lists show the document's settings: feet, minutes, metres per minute.
    OnNextModal<CUnitsDialog>(
        [](CUnitsDialog* p)
        {
            EXPECT_EQ(p->GetList(CUnitsDialog::IDC_LENGTH)->currentText(), "feet");
            EXPECT_EQ(p->GetList(CUnitsDialog::IDC_TIME)->currentText(), "分");
            EXPECT_EQ(p->GetList(CUnitsDialog::IDC_SPEED)->currentText(), "m/分");
            p->accept();
        });
    pFrame->OnCommand(33077);
    EXPECT_EQ(pDoc->GetLengthUnit(), 4);
    EXPECT_EQ(pDoc->GetTimeUnit(), 1);
    EXPECT_EQ(pDoc->GetSpeedUnit(), nSpeed);
}

TEST(CLightSettingsDialog, EditsAndSlidersFollowEachOtherAndCancelAfterApplyKeepsWhatWasApplied)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    CQtDocumentShell* pShell = app.FindShell(pDoc);
    ASSERT_NE(pShell, nullptr);
    ASSERT_TRUE(pFrame->OnCommand(33774));
    CLightSettingsDialog* pDialog = pShell->GetLightDialog();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_TRUE(pDialog->isVisible());
    EXPECT_FALSE(pDialog->isModal());
    EXPECT_EQ(pDialog->windowTitle(), QString::fromUtf8("光源设置"));
    EXPECT_EQ(LoadResourceString(33774), "光源设置\n光源设置");

    // 1.5 typed and left: 1, the slider at its end.
    pDialog->GetEdit(3)->setText("1.5");
    emit pDialog->GetEdit(3)->editingFinished();
    EXPECT_EQ(pDialog->GetEdit(3)->text(), "1");
    EXPECT_EQ(pDialog->GetSlider(3)->value(), 100);
    EXPECT_FLOAT_EQ(pDialog->GetValues().m_fDiffuse[0], 1.0f);

    // A slider released at 25 of 0..100: 0.25.
    pDialog->GetSlider(0)->setValue(25);
    emit pDialog->GetSlider(0)->sliderReleased();
    EXPECT_EQ(pDialog->GetEdit(0)->text(), "0.25");

    // The view shades smoothly until FLAT is chosen and applied.
    EXPECT_TRUE(pDialog->GetShadeButton(1)->isChecked());
    EXPECT_FALSE(pDialog->GetShadeButton(0)->isChecked());
    pDialog->GetShadeButton(0)->click();

    // Apply, then a change and Cancel: the document keeps what Apply applied.
    pDialog->GetApplyButton()->click();
    EXPECT_TRUE(pDialog->isVisible());
    EXPECT_FLOAT_EQ(pDoc->GetLightRecord().m_fAmbient[0], 0.25f);
    EXPECT_FLOAT_EQ(pDoc->GetLightRecord().m_fDiffuse[0], 1.0f);
    SLightRecord inView;
    pFrame->GetActiveView()->GetView().GetLights(inView);
    EXPECT_EQ(pFrame->GetActiveView()->GetView().GetShadeModel(), 0);
    EXPECT_FLOAT_EQ(inView.m_fAmbient[0], 0.25f);
    pDialog->GetEdit(0)->setText("0.75");
    emit pDialog->GetEdit(0)->editingFinished();
    pDialog->reject();
    EXPECT_FALSE(pDialog->isVisible());
    EXPECT_FLOAT_EQ(pDoc->GetLightRecord().m_fAmbient[0], 0.25f);

    // Opened again, OK applies and closes; a text that is no number keeps its value.
    pDoc->OnLightSettings();
    pDialog = pShell->GetLightDialog();
    pDialog->GetEdit(8)->setText("0.5");
    pDialog->GetEdit(7)->setText("dark");
    const float fGreen = pDialog->GetValues().m_fSpecular[1];
    EXPECT_TRUE(pDialog->GetShadeButton(0)->isChecked()) << "opened again it shows FLAT";
    pDialog->GetShadeButton(1)->click();
    pDialog->accept();
    EXPECT_FALSE(pDialog->isVisible());
    EXPECT_EQ(pFrame->GetActiveView()->GetView().GetShadeModel(), 1);
    EXPECT_FLOAT_EQ(pDoc->GetLightRecord().m_fSpecular[2], 0.5f);
    EXPECT_FLOAT_EQ(pDoc->GetLightRecord().m_fSpecular[1], fGreen);

    // A further window of the model starts with the light the document keeps, shading included.
    pDialog->GetShadeButton(0)->click();
    pDialog->GetApplyButton()->click();
    CDocumentViews* pViews = app.FindViews(pDoc);
    ASSERT_NE(pViews, nullptr);
    pViews->OpenNewView();
    ASSERT_EQ(pViews->GetFrames().size(), 2u);
    const CQoremuView& second = pViews->GetFrames().back()->GetView()->GetView();
    SLightRecord inSecond;
    second.GetLights(inSecond);
    EXPECT_FLOAT_EQ(inSecond.m_fAmbient[0], 0.25f);
    EXPECT_FLOAT_EQ(inSecond.m_fSpecular[2], 0.5f);
    EXPECT_EQ(second.GetShadeModel(), 0);

    // The dialog belongs to the view it was opened for: closing that view closes it, and the
    // command opens it again for the view that is active then.
    pDoc->OnLightSettings();
    ASSERT_EQ(pShell->GetLightDialog(), pDialog);
    pViews->CloseView(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(pViews->GetFrames().size(), 1u);
    EXPECT_EQ(pShell->GetLightDialog(), nullptr);
    ASSERT_TRUE(pFrame->OnCommand(33774));
    pDialog = pShell->GetLightDialog();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_TRUE(pDialog->isVisible());
    EXPECT_EQ(pDialog->GetEdit(8)->text(), "0.5");
    EXPECT_TRUE(pDialog->GetShadeButton(0)->isChecked());
    EXPECT_EQ(recorder.GetCount(), 0u);
}

namespace
{
CGLElement* MakeNamed(CQoremuDoc& doc, const CRuntimeClass* pClass, const std::string& strName)
{
    // A number of its own, as every element of a model has.
    const int nId = static_cast<int>(doc.GetElementCount()) + 900;
    CGLElement* p = CreateElementByClassName(pClass, 0.0f, 0.0f, 0.0f, strName, nId, &doc);
    doc.AddElement(p, true);
    return p;
}

void Link(CGLElement* pHolder, const std::string& strName, CGLElement* pTarget)
{
    pHolder->AddConnection(strName, pTarget);
    pTarget->AddIncomingConnection(strName, pHolder);
}

// The texts of an item's children, in order.
std::vector<std::string> Children(QTreeWidgetItem* pItem)
{
    std::vector<std::string> texts;
    for (int i = 0; i < pItem->childCount(); ++i)
        texts.push_back(pItem->child(i)->text(0).toStdString());
    return texts;
}
} // namespace

// Command 33906: one window per document showing the job managers' connections, following the
// model while open; a double click selects; the export writes a block per job manager.
TEST(CConnectInfoDialog, ShowsEachJobManagersConnectionsAndFollowsTheModel)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    CQtDocumentShell* pShell = app.FindShell(pDoc);
    ASSERT_NE(pShell, nullptr);
    const CRuntimeClass* pCube = CRuntimeRegistry::Global().Find("CGLCube");
    ASSERT_NE(pCube, nullptr);

    CGLElement* pManagerB = MakeNamed(*pDoc, RUNTIME_CLASS(CGLJobManager), "JM_B");
    CGLElement* pManagerA = MakeNamed(*pDoc, RUNTIME_CLASS(CGLJobManager), "JM_A");
    CGLElement* pWorker = MakeNamed(*pDoc, RUNTIME_CLASS(CGLInstructionListMan), "MAN_1");
    CGLElement* pTarget = MakeNamed(*pDoc, pCube, "CUBE_T");
    CGLElement* pRequester = MakeNamed(*pDoc, pCube, "CUBE_R");
    CGLElement* pHelper = MakeNamed(*pDoc, pCube, "CUBE_H");
    Link(pManagerA, "WorkerLink", pWorker);
    Link(pManagerA, "TargetDeviceConnect3", pTarget);
    Link(pRequester, "JobRequestConnect1", pManagerA);
    Link(pManagerA, "HelpConnect", pHelper);
    Link(pManagerA, "ControlConnect1", pHelper); // not shown
    Link(pManagerA, "WorkerLink", pRequester);   // no worker: not shown
    Link(pManagerB, "TargetDeviceConnect1", pTarget);

    // No menu item or button carries the command; its prompt names the window it opens.
    EXPECT_EQ(LoadResourceString(33906), "输出作业管理器的连接信息");
    pFrame->OnCommand(33906);
    CConnectInfoDialog* pDialog = pShell->GetConnectInfoDialog();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_TRUE(pDialog->isVisible());
    EXPECT_EQ(pDialog->windowTitle().toStdString(), "输出作业管理器的连接信息");
    EXPECT_FALSE(pDialog->isModal());
    pFrame->OnCommand(33906);
    EXPECT_EQ(pShell->GetConnectInfoDialog(), pDialog) << "the command brings the same window";
    pDialog->setWindowState(pDialog->windowState() | Qt::WindowMinimized);
    ASSERT_TRUE(pDialog->isMinimized());
    pFrame->OnCommand(33906);
    EXPECT_EQ(pShell->GetConnectInfoDialog(), pDialog);
    EXPECT_FALSE(pDialog->isMinimized()) << "a minimized window is restored";

    QTreeWidgetItem* pTop = pDialog->GetTree()->invisibleRootItem();
    ASSERT_EQ(Children(pTop), (std::vector<std::string>{"JM_A", "JM_B"}));
    QTreeWidgetItem* pRootA = pTop->child(0);
    EXPECT_EQ(Children(pRootA), (std::vector<std::string>{"JobRequestConnected1", "TargetDevice3",
                                                          "Worker", "WorkerHelp"}));
    EXPECT_EQ(Children(pRootA->child(0)), std::vector<std::string>{"CUBE_R"});
    EXPECT_EQ(Children(pRootA->child(1)), std::vector<std::string>{"CUBE_T"});
    EXPECT_EQ(Children(pRootA->child(2)), std::vector<std::string>{"MAN_1"});
    EXPECT_EQ(Children(pRootA->child(3)), std::vector<std::string>{"CUBE_H"});
    // The collapse-all and expand-all buttons close and open every root and group.
    auto* pCollapse = pDialog->findChild<QPushButton*>(QStringLiteral("4"));
    auto* pExpand = pDialog->findChild<QPushButton*>(QStringLiteral("2219"));
    ASSERT_NE(pCollapse, nullptr);
    ASSERT_NE(pExpand, nullptr);
    const auto EveryRootAndGroupIs = [pTop](bool bExpanded)
    {
        for (int r = 0; r < pTop->childCount(); ++r)
        {
            if (pTop->child(r)->isExpanded() != bExpanded)
                return false;
            for (int g = 0; g < pTop->child(r)->childCount(); ++g)
                if (pTop->child(r)->child(g)->isExpanded() != bExpanded)
                    return false;
        }
        return true;
    };
    EXPECT_TRUE(EveryRootAndGroupIs(true)) << "a root and a group open as they get a leaf";
    pCollapse->click();
    EXPECT_TRUE(EveryRootAndGroupIs(false));
    pExpand->click();
    EXPECT_TRUE(EveryRootAndGroupIs(true));

    // The export: a block per job manager in element-list order, each followed by an empty
    // line unless its manager is the last element (here cubes follow the last manager).
    const std::string strFile = ::testing::TempDir() + "/ConnectInfo.txt";
    ASSERT_TRUE(pDialog->WriteTo(strFile));
    const std::string strText = ReadFile(strFile);
    EXPECT_EQ(strText, "JM_B\n"
                       "    TargetDevice1 : CUBE_T\n"
                       "\n"
                       "JM_A\n"
                       "    Worker : MAN_1\n"
                       "    TargetDevice3 : CUBE_T\n"
                       "    JobRequestConnected1 : CUBE_R\n"
                       "    WorkerHelp    : CUBE_H\n"
                       "\n")
        << "other elements after the last manager leave an empty line at the end";
    std::remove(strFile.c_str());
    // OK asks for the file; a name typed without extension gets ".txt", and the window stays.
    const std::filesystem::path typed = TempModelPath("connections");
    std::filesystem::remove(typed.string() + ".txt");
    OnNextModal<QFileDialog>(
        [strTyped = QString::fromStdString(typed.string())](QFileDialog* pFiles)
        {
            // The same filter texts as the program's other text exports.
            EXPECT_EQ(pFiles->nameFilters().join(" | ").toStdString(),
                      "txt file (*.txt) | All Files (*.*)");
            ChooseInFileDialog(pFiles, strTyped);
            QMetaObject::invokeMethod(pFiles, "accept");
        });
    pDialog->accept();
    EXPECT_EQ(ReadFile(typed.string() + ".txt"), strText);
    EXPECT_FALSE(std::filesystem::exists(typed));
    EXPECT_TRUE(pDialog->isVisible());
    std::filesystem::remove(typed.string() + ".txt");

    // A double click on a name selects that element; on a group nothing happens.
    pDoc->ClearSelection();
    pDialog->OnItemDoubleClicked(pRootA->child(1));
    EXPECT_EQ(pDoc->GetSelectionCount(), 0);
    pDialog->OnItemDoubleClicked(pRootA->child(2)->child(0));
    ASSERT_EQ(pDoc->GetSelectionCount(), 1);
    EXPECT_EQ(pDoc->GetFirstSelected(), pWorker);
    // A target held by another element is selected through its holder.
    CGLElement* pHolder = MakeNamed(*pDoc, pCube, "CUBE_P");
    pTarget->SetAttached(1);
    pTarget->SetAttachedTo(pHolder);
    pDialog->OnItemDoubleClicked(pRootA->child(1)->child(0));
    ASSERT_EQ(pDoc->GetSelectionCount(), 1);
    EXPECT_EQ(pDoc->GetFirstSelected(), pHolder);
    pTarget->SetAttached(0);
    pTarget->SetAttachedTo(nullptr);

    // Removing the only target of a group takes the group away, under every root.
    pDoc->ClearSelection();
    pDoc->RemoveElement(pTarget, 1);
    EXPECT_EQ(Children(pRootA),
              (std::vector<std::string>{"JobRequestConnected1", "Worker", "WorkerHelp"}));
    EXPECT_EQ(pTop->child(1)->childCount(), 0);
    // A new job manager gets its root; one removed loses it.
    CGLElement* pManagerC =
        CreateElementByClassName(RUNTIME_CLASS(CGLJobManager), 0, 0, 0, "JM_0", 0, pDoc);
    pDoc->AddNewElement(pManagerC);
    EXPECT_EQ(Children(pTop), (std::vector<std::string>{"JM_0", "JM_A", "JM_B"}));
    // Alphabetical whatever the letter case: a lower-case name goes between, not after.
    CGLElement* pManagerLower =
        CreateElementByClassName(RUNTIME_CLASS(CGLJobManager), 0, 0, 0, "jm_1", 0, pDoc);
    pDoc->AddNewElement(pManagerLower);
    EXPECT_EQ(Children(pTop), (std::vector<std::string>{"JM_0", "jm_1", "JM_A", "JM_B"}));
    pDoc->RemoveElement(pManagerLower, 1);
    EXPECT_EQ(Children(pTop), (std::vector<std::string>{"JM_0", "JM_A", "JM_B"}));
    pDialog->AddConnection(pManagerC, pHelper, "TargetDeviceConnect8");
    EXPECT_EQ(Children(pTop->child(0)), std::vector<std::string>{"TargetDevice8"});
    pDialog->RemoveConnection(pHelper, pManagerC);
    EXPECT_EQ(pTop->child(0)->childCount(), 0);
    pDoc->ClearSelection();
    pDoc->SelectElement(pManagerB);
    pFrame->OnCommand(32777); // delete
    EXPECT_EQ(Children(pTop), (std::vector<std::string>{"JM_0", "JM_A"}));
    // Undoing the deletion brings the manager back into the window.
    pFrame->OnCommand(57643);

    EXPECT_EQ(Children(pTop), (std::vector<std::string>{"JM_0", "JM_A", "JM_B"}));
    pDoc->ClearSelection();
    pDoc->RemoveElement(pManagerB, 1);
    EXPECT_EQ(Children(pTop), (std::vector<std::string>{"JM_0", "JM_A"}));

    // A link made before its job manager has a root shows nowhere; the manager's own arrival
    // brings its root with the link.
    CGLElement* pManagerD =
        CreateElementByClassName(RUNTIME_CLASS(CGLJobManager), 0, 0, 0, "JM_D", 0, pDoc);
    Link(pManagerD, "TargetDeviceConnect2", pHelper);
    pDialog->AddConnection(pManagerD, pHelper, "TargetDeviceConnect2");
    EXPECT_EQ(Children(pTop), (std::vector<std::string>{"JM_0", "JM_A"}));
    pDoc->AddNewElement(pManagerD);
    ASSERT_EQ(Children(pTop), (std::vector<std::string>{"JM_0", "JM_A", "JM_D"}));
    EXPECT_EQ(Children(pTop->child(2)), std::vector<std::string>{"TargetDevice2"});
    // A load linked to nothing that leaves the model, as a run's loads do by the thousand, takes
    // no leaf away, not even one of the same name.
    const CRuntimeClass* pBox = CRuntimeRegistry::Global().Find("CGLBox");
    ASSERT_NE(pBox, nullptr);
    CGLElement* pLoad = MakeNamed(*pDoc, pBox, "CUBE_H");
    pDoc->RemoveElement(pLoad, 1);
    ASSERT_EQ(Children(pTop->child(2)), std::vector<std::string>{"TargetDevice2"});
    EXPECT_EQ(Children(pTop->child(2)->child(0)), std::vector<std::string>{"CUBE_H"});

    // Cancel closes the window; the document no longer reports to it.
    pDialog->reject();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pShell->GetConnectInfoDialog() == nullptr; }, 5000));
    EXPECT_EQ(GetConnectInfoSink(pDoc), nullptr);
    pDoc->RemoveElement(pHelper, 1);
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// Links made in the view while the window is open: a named one shows under its group; a message
// link made after it (the view still holding the name of the earlier command) shows nowhere, as
// on opening the window again.
TEST(CConnectInfoDialog, ALinkMadeInTheViewShowsOnlyWhenItIsANamedConnection)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    CQtDocumentShell* pShell = app.FindShell(pDoc);
    ASSERT_NE(pShell, nullptr);
    ASSERT_NE(pFrame->GetActiveView(), nullptr);
    const CRuntimeClass* pConveyer = CRuntimeRegistry::Global().Find("CGLConveyer");
    ASSERT_NE(pConveyer, nullptr);
    CGLElement* pManager = MakeNamed(*pDoc, RUNTIME_CLASS(CGLJobManager), "JM_A");
    CGLElement* pWorker = MakeNamed(*pDoc, RUNTIME_CLASS(CGLInstructionListMan), "MAN_1");
    CGLElement* pTarget = MakeNamed(*pDoc, pConveyer, "CONV_T");
    pFrame->OnCommand(33906);
    CConnectInfoDialog* pDialog = pShell->GetConnectInfoDialog();
    ASSERT_NE(pDialog, nullptr);
    QTreeWidgetItem* pTop = pDialog->GetTree()->invisibleRootItem();
    ASSERT_EQ(Children(pTop), std::vector<std::string>{"JM_A"});

    // The range workflow through the frame: the mode, the sources, the targets, the run.
    const auto RangeLink = [&](unsigned nMode, CGLElement* pTo)
    {
        pFrame->OnCommand(nMode);
        pDoc->ClearSelection();
        pDoc->SelectElement(pManager);
        pDoc->ParkSelection();
        pDoc->SelectElement(pTo);
        pFrame->OnCommand(33715);
    };
    RangeLink(33143, pTarget); // TargetDeviceConnect1
    ASSERT_TRUE(IsConnectedAs(pManager, pTarget, "TargetDeviceConnect1"));
    ASSERT_EQ(Children(pTop->child(0)), std::vector<std::string>{"TargetDevice1"});
    RangeLink(32861, pWorker); // a message link
    ASSERT_EQ(pManager->GetNeighbourMap().count("MAN_1"), 1u);
    EXPECT_EQ(Children(pTop->child(0)), std::vector<std::string>{"TargetDevice1"});
    EXPECT_EQ(Children(pTop->child(0)->child(0)), std::vector<std::string>{"CONV_T"});

    pDialog->Fill();
    EXPECT_EQ(Children(pTop->child(0)), std::vector<std::string>{"TargetDevice1"});
    pDialog->reject();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pShell->GetConnectInfoDialog() == nullptr; }, 5000));
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// Each value in plain decimal notation with five significant digits and its sign; a line per
// floor, its number and F first.
TEST(CFloorListDialog, WritesAFloorPerLineWithFiveSignificantDigits)
{
    const struct
    {
        double dValue;
        const char* pszText;
    } aCases[] = {
        {12.5, "12.500"},         {-3.0, "-3.0000"},        {0.05, "0.050000"},
        {0.0, "0.0000"},          {50000.0, "50000"},       {123456.0, "123460"},
        {-1234567.0, "-1234600"}, {12345.6, "12346"},       {-0.0001234, "-0.00012340"},
        {9.99996, "10.000"},      {-0.0999996, "-0.10000"}, {99999.6, "100000"},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(CFloorListDialog::FormatValue(c.dValue), c.pszText) << c.dValue;
    std::vector<CEnvironmentSettings::SFloor> floors(2);
    floors[1].m_dElevation = 3.0;
    floors[1].m_dOffsetX = -1.5;
    EXPECT_EQ(CFloorListDialog::FloorLines(floors),
              "1F  50.000  50.000  0.0000  0.0000  0.0000\r\n"
              "2F  50.000  50.000  3.0000  -1.5000  0.0000\r\n");
    // The program runs under the user's locale: a decimal-comma one keeps the decimal point.
    CDecimalCommaLocale locale;
    if (!locale.IsActive())
        QOREMU_END_TEST_MISSING(locale.GetReason());
    EXPECT_EQ(CFloorListDialog::FormatValue(-1.5), "-1.5000");
}

// The model check (33827), the parameters as text (33302) and the throughput export (2344) run
// from their command ids through the frame; the two exports ask for their file in a save dialog.
TEST(CMainFrame, ModelCheckAndTheTextExportsRunFromTheirCommands)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    const CRuntimeClass* pCube = CRuntimeRegistry::Global().Find("CGLCube");
    ASSERT_NE(pCube, nullptr);
    CGLElement* pKept = MakeNamed(*pDoc, pCube, "CUBE_KEPT");
    MakeNamed(*pDoc, pCube, "CUBE_LOST")->SetPlacedDevice(0); // neither placed nor held

    pFrame->OnCommand(33827);
    EXPECT_EQ(pDoc->FindElement("CUBE_LOST"), nullptr);
    EXPECT_EQ(pDoc->FindElement("CUBE_KEPT"), pKept);
    ASSERT_EQ(recorder.GetCount(), 1u);
    EXPECT_EQ(recorder.GetMessages()[0].m_strText,
              "親がいないデバイス[CUBE_LOST]があるので削除します。");

    const auto ChooseOnNextDialog = [](const std::filesystem::path& path)
    {
        std::filesystem::remove(path);
        const QString strPath = QString::fromStdString(path.string());
        OnNextModal<QFileDialog>(
            [strPath](QFileDialog* pDialog)
            {
                ChooseInFileDialog(pDialog, strPath);
                QMetaObject::invokeMethod(pDialog, "accept");
            });
    };

    const std::filesystem::path properties = TempModelPath("model_Prop.txt");
    ChooseOnNextDialog(properties);
    pFrame->OnCommand(33302);
    const std::string strProperties = ReadFile(properties);
    EXPECT_EQ(strProperties.rfind("CUBE_KEPT, ", 0), 0u) << strProperties.substr(0, 80);
    EXPECT_EQ(strProperties.find("CUBE_LOST"), std::string::npos);

    const std::filesystem::path throughput = TempModelPath("ThrougputRecord.csv");
    ChooseOnNextDialog(throughput);
    pFrame->OnCommand(2344);
    EXPECT_TRUE(std::filesystem::exists(throughput));
    EXPECT_EQ(recorder.GetCount(), 1u);
    std::filesystem::remove(properties);
    std::filesystem::remove(throughput);
}

// The initialize file command proposes "Initialize.xml" under its own filter. A cancelled choice
// writes nothing; a model without stock pallet managers gets a file with its general and order
// file information and no section.
TEST(CMainFrame, TheInitializeFileCommandProposesItsNameAndWritesTheHeadOfAModelWithoutStock)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    const std::filesystem::path chosen = TempModelPath("initialize_chosen.xml");
    std::filesystem::remove(chosen);
    for (const bool bChoose : {false, true})
    {
        SCOPED_TRACE(bChoose);
        std::string strProposed, strFilters;
        OnNextModal<QFileDialog>(
            [bChoose, &strProposed, &strFilters,
             strPath = QString::fromStdString(chosen.string())](QFileDialog* pDialog)
            {
                if (auto* pName = pDialog->findChild<QLineEdit*>("fileNameEdit"))
                    strProposed = pName->text().toStdString();
                strFilters = pDialog->nameFilters().join(" | ").toStdString();
                if (!bChoose)
                {
                    pDialog->reject();
                    return;
                }
                ChooseInFileDialog(pDialog, strPath);
                QMetaObject::invokeMethod(pDialog, "accept");
            });
        pFrame->OnCommand(33841);
        EXPECT_EQ(strProposed, "Initialize.xml");
        EXPECT_EQ(strFilters, "Initialize Files (*.xml) | All Files (*.*)");
        EXPECT_EQ(std::filesystem::exists(chosen), bChoose);
    }
    const std::string strText = ReadFile(chosen);
    EXPECT_NE(strText.find("<GeneralInfo Version=\"0.1\" />\n<OrderFileInfo ID=\"INITIALIZE_ID\" "
                           "Purpose=\"Initialize\" />\n</VemtoMind-DataFile>"),
              std::string::npos)
        << strText;
    EXPECT_EQ(strText.find("InitializeSection"), std::string::npos);
    EXPECT_EQ(recorder.GetCount(), 0u);
    std::filesystem::remove(chosen);
}

// A name typed without its extension in a save dialog gets the default one, and an existing
// file of that full name is replaced only once the user agrees.
TEST(CMainFrame, ASaveDialogAsksBeforeReplacingTheFileItCompletesTheNameTo)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    const CRuntimeClass* pCube = CRuntimeRegistry::Global().Find("CGLCube");
    ASSERT_NE(pCube, nullptr);
    MakeNamed(*pDoc, pCube, "CUBE_SAVED");

    const std::filesystem::path existing = TempModelPath("replace_me.txt");
    for (const bool bAgree : {false, true})
    {
        SCOPED_TRACE(bAgree);
        std::ofstream(existing, std::ios::binary | std::ios::trunc) << "old";
        bool bAsked = false;
        std::string strAsked;
        const QString strTyped =
            QString::fromStdString((existing.parent_path() / "replace_me").string());
        OnNextModal<QFileDialog>(
            [strTyped, bAgree, &bAsked, &strAsked](QFileDialog* pDialog)
            {
                OnNextModal<QMessageBox>(
                    [pDialog, bAgree, &bAsked, &strAsked](QMessageBox* pBox)
                    {
                        bAsked = true;
                        strAsked = pBox->text().toStdString();
                        pBox->button(bAgree ? QMessageBox::Yes : QMessageBox::No)->click();
                        if (!bAgree)
                            QMetaObject::invokeMethod(pDialog, "reject", Qt::QueuedConnection);
                    });
                ChooseInFileDialog(pDialog, strTyped);
                QMetaObject::invokeMethod(pDialog, "accept");
            });
        pFrame->OnCommand(33302);
        EXPECT_TRUE(bAsked);
        EXPECT_NE(strAsked.find("replace_me.txt"), std::string::npos) << strAsked;
        const std::string strText = ReadFile(existing);
        if (bAgree)
        {
            EXPECT_EQ(strText.rfind("CUBE_SAVED, ", 0), 0u) << strText.substr(0, 80);
        }
        else
        {
            EXPECT_EQ(strText, "old");
        }
        EXPECT_FALSE(std::filesystem::exists(existing.parent_path() / "replace_me"));
    }
    EXPECT_EQ(recorder.GetCount(), 0u);
    std::filesystem::remove(existing);
}

// An open dialog completes a name typed without extension with its default one: the
// definition command given "definition_typed" reads "definition_typed.xml".
TEST(CMainFrame, AnOpenDialogCompletesATypedNameWithItsDefaultExtension)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);

    const std::filesystem::path definition = TempModelPath("definition_typed.xml");
    std::ofstream(definition, std::ios::binary | std::ios::trunc)
        << "<?xml version=\"1.0\"?><SimulationMasterInfo><initialize user_name=\"TYPED\"/>"
           "<file type=\"other\" path=\"x\"/></SimulationMasterInfo>";
    const QString strTyped =
        QString::fromStdString((definition.parent_path() / "definition_typed").string());
    OnNextModal<QFileDialog>(
        [strTyped](QFileDialog* pDialog)
        {
            ChooseInFileDialog(pDialog, strTyped);
            // A dialog that looks for the bare name says it is not there: close that and give up.
            QTimer::singleShot(
                1000, pDialog,
                [pDialog]
                {
                    if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                        pBox->done(0);
                    pDialog->reject();
                });
            QMetaObject::invokeMethod(pDialog, "accept");
        });
    pFrame->OnCommand(33647);
    EXPECT_EQ(pDoc->GetModelName(), "TYPED");
    EXPECT_EQ(recorder.GetCount(), 0u);
    std::filesystem::remove(definition);
}

// A model file of versions 14 to 30 carries the eye its views start with; a newer file carries
// none, and its first view starts at the document's own initial eye (22.1 m above the origin).
TEST(CQoremuApp, AViewStartsAtTheEyeItsModelStored)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    struct SCase
    {
        int nVersion;
        float afEye[6];  // as written
        float afSeen[6]; // distance, target x, y, z, elevation, azimuth of the view
    };
    const SCase aCases[] = {
        {20, {12.5f, 3.0f, 1.5f, -4.0f, 35.0f, 120.0f}, {12.5f, 3.0f, 1.5f, -4.0f, 35.0f, 120.0f}},
        {14, {40.0f, -2.0f, 0.0f, 6.0f, 10.0f, -45.0f}, {40.0f, -2.0f, 0.0f, 6.0f, 10.0f, -45.0f}},
        {13, {40.0f, -2.0f, 0.0f, 6.0f, 10.0f, -45.0f}, {22.1f, 0.0f, 0.0f, 0.0f, 90.0f, 0.0f}},
        {40, {40.0f, -2.0f, 0.0f, 6.0f, 10.0f, -45.0f}, {22.1f, 0.0f, 0.0f, 0.0f, 90.0f, 0.0f}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.nVersion);
        SFixtureModel model;
        model.m_nVersion = c.nVersion;
        std::copy(c.afEye, c.afEye + 6, model.m_afOldEye);
        CQoremuDoc* pDoc = app.OpenDocumentFromBytes(WriteModelFixture(model), "eye.emu");
        ASSERT_NE(pDoc, nullptr) << (recorder.GetCount() ? recorder.GetMessages()[0].m_strText
                                                         : "");
        const CDocumentViews* pViews = app.FindViews(pDoc);
        ASSERT_NE(pViews, nullptr);
        ASSERT_FALSE(pViews->GetFrames().empty());
        const CQoremuView& view = pViews->GetFrames().front()->GetView()->GetView();
        EXPECT_FLOAT_EQ(view.GetDistance(), c.afSeen[0]);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(view.GetTargetCopy()[i], c.afSeen[1 + i]) << i;
        EXPECT_FLOAT_EQ(view.GetElevation(), c.afSeen[4]);
        EXPECT_FLOAT_EQ(view.GetAzimuth(), c.afSeen[5]);
    }
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// A model file of version 30 keeps its viewpoints in two lists after the elements: the view that
// opens it takes the second list as its viewpoints and the first as its recorded track.
TEST(CQoremuApp, AnOldModelsViewListsReachTheViewThatOpensIt)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    SFixtureModel model;
    model.m_nVersion = 30;
    model.m_aLegacyViewLists[0] = {11.0f};
    model.m_aLegacyViewLists[1] = {21.0f, 22.0f};
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CQoremuDoc* pDoc = app.OpenDocumentFromBytes(WriteModelFixture(model), "old.emu");
    ASSERT_NE(pDoc, nullptr) << (recorder.GetCount() ? recorder.GetMessages()[0].m_strText : "");
    const CDocumentViews* pViews = app.FindViews(pDoc);
    ASSERT_NE(pViews, nullptr);
    ASSERT_EQ(pViews->GetFrames().size(), 1u);
    const CQoremuView& view = pViews->GetFrames().front()->GetView()->GetView();
    ASSERT_EQ(view.GetViewPoints().size(), 2u);
    EXPECT_FLOAT_EQ(view.GetViewPoints()[0].m_fDistance, 21.0f);
    EXPECT_FLOAT_EQ(view.GetViewPoints()[1].m_fDistance, 22.0f);
    EXPECT_EQ(view.GetTrackSize(), 1u);
    EXPECT_TRUE(pDoc->GetRecord().m_LegacyViewList1.empty()) << "the views keep copies";
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// A model saved with three views, the second active, opens with three views again; the view
// that was active is opened last, so it is the active view again and shows what it showed.
TEST(CQoremuApp, TheViewThatWasActiveIsActiveAgainWhenTheModelOpens)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pMain = app.GetMainFrame();
    ASSERT_NE(pMain, nullptr);
    pMain->show();
    QApplication::setActiveWindow(pMain);
    CQoremuDoc* pWritten = app.OpenEmptyDocument("views.emu");
    ASSERT_NE(pWritten, nullptr);
    pWritten->SetViewCount(3);
    std::vector<CChildFrame*> frames = app.FindViews(pWritten)->GetFrames();
    ASSERT_EQ(frames.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        frames[i]->GetView()->GetView().SetDistance(11.0f * static_cast<float>(i + 1));
    pMain->GetMdiArea()->setActiveSubWindow(frames[1]);
    QApplication::processEvents();
    ASSERT_EQ(pMain->GetActiveChild(), frames[1]);
    CArchive out;
    pWritten->WriteModel(out);

    CQoremuDoc* pDoc = app.OpenDocumentFromBytes(out.GetBuffer(), "views.emu");
    ASSERT_NE(pDoc, nullptr);
    QApplication::processEvents();
    frames = app.FindViews(pDoc)->GetFrames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(pMain->GetActiveChild(), frames[2]);
    EXPECT_FLOAT_EQ(frames[0]->GetView()->GetView().GetDistance(), 11.0f);
    EXPECT_FLOAT_EQ(frames[1]->GetView()->GetView().GetDistance(), 33.0f);
    EXPECT_FLOAT_EQ(frames[2]->GetView()->GetView().GetDistance(), 22.0f);
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// The viewpoint bar's view count: fewer views close the last ones, more open new ones.
TEST(CQoremuApp, TheViewCountClosesTheLastViewsAndOpensMissingOnes)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pMain = app.GetMainFrame();
    ASSERT_NE(pMain, nullptr);
    pMain->show();
    CQoremuDoc* pDoc = app.OpenEmptyDocument("count.emu");
    ASSERT_NE(pDoc, nullptr);
    pDoc->SetViewCount(3);
    QApplication::processEvents();
    const std::vector<CChildFrame*> three = app.FindViews(pDoc)->GetFrames();
    ASSERT_EQ(three.size(), 3u);
    pDoc->SetViewCount(1);
    QApplication::processEvents();
    const std::vector<CChildFrame*> one = app.FindViews(pDoc)->GetFrames();
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], three[0]);
    pDoc->SetViewCount(3);
    QApplication::processEvents();
    EXPECT_EQ(app.FindViews(pDoc)->GetFrames().size(), 3u);
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// The crane-aisle command's layout dialog opens with its defaults every time, not with the
// values the last aisle was built from.
TEST(CMainFrame, TheCraneAisleDialogOpensWithItsDefaultsEachTime)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    using D = CAutoWareHouseDialog;

    // First time: three cranes of 12 bays, reverse loops, taken over with Finish.
    OnNextModal<D>(
        [](D* pDialog)
        {
            pDialog->GetEdit(D::IDC_BAY_COUNT)->setText("12");
            pDialog->Next();
            pDialog->GetEdit(D::IDC_CRANE_NUM)->setText("3");
            static_cast<QRadioButton*>(pDialog->GetControl(D::IDC_TURN_REVERSE))->click();
            pDialog->Next();
            pDialog->Finish();
        });
    pFrame->OnCommand(33860);
    EXPECT_EQ(pDoc->GetCraneAisleParameters().m_nCraneNum, 3);
    EXPECT_EQ(pDoc->GetCraneAisleParameters().m_nBayCount, 12);
    EXPECT_EQ(pDoc->GetCraneAisleParameters().m_nTurn, 0);
    ASSERT_TRUE(pDoc->IsPlacing());

    // Second time: the defaults again (1 crane, 10 bays, forward loops); Cancel keeps the
    // stored layout.
    std::string strCranes, strBays;
    bool bForward = false;
    OnNextModal<D>(
        [&](D* pDialog)
        {
            strBays = pDialog->GetEdit(D::IDC_BAY_COUNT)->text().toStdString();
            strCranes = pDialog->GetEdit(D::IDC_CRANE_NUM)->text().toStdString();
            bForward =
                static_cast<QRadioButton*>(pDialog->GetControl(D::IDC_TURN_FORWARD))->isChecked();
            pDialog->reject();
        });
    pFrame->OnCommand(33860);
    EXPECT_EQ(strBays, "10");
    EXPECT_EQ(strCranes, "1");
    EXPECT_TRUE(bForward);
    EXPECT_EQ(pDoc->GetCraneAisleParameters().m_nCraneNum, 3);
}

// An imported mesh (33019) stands at the first model view's target point, moved diagonally by
// the import offset, at the elevation of the floor that view shows (0 for a floor outside the
// floor list); each import moves the next one 0.1 further. A cancelled file choice still adds
// the element.
TEST(CQtDocumentShell, AnImportedMeshStandsAtTheFirstViewsTargetOnThatViewsFloor)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    pDoc->SetFloorElevations({0.0, 4.5, 9.0});
    CDocumentViews* pViews = app.FindViews(pDoc);
    ASSERT_NE(pViews, nullptr);
    pViews->OpenNewView(); // the second view, now the active one, shows another floor
    const std::vector<CChildFrame*> frames = pViews->GetFrames();
    ASSERT_GE(frames.size(), 2u);
    CQoremuView& first = frames.front()->GetView()->GetView();
    frames.back()->GetView()->GetView().SetCurrentFloor(2);

    const struct
    {
        int nFirstViewFloor;
        float fHeight;
    } aCases[] = {{1, 4.5f}, {1, 4.5f}, {7, 0.0f}};
    float fLastOffset = -1.0f;
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nFirstViewFloor);
        first.SetCurrentFloor(c.nFirstViewFloor);
        const std::size_t nBefore = pDoc->GetElementCount();
        OnNextModal<QFileDialog>([](QFileDialog* pDialog) { pDialog->reject(); });
        pFrame->OnCommand(33019);
        ASSERT_EQ(pDoc->GetElementCount(), nBefore + 1);
        CGLElement* p = pDoc->GetElements().back();
        EXPECT_EQ(p->GetName().rfind("GRAPHIC_FILE_DEVICE_", 0), 0u);
        const float fOffset = p->GetPositionX() - first.GetTargetX();
        EXPECT_NEAR(p->GetPositionY() - first.GetTargetZ(), fOffset, 1e-5);
        EXPECT_FLOAT_EQ(p->GetPositionZ(), c.fHeight);
        // The offset runs from 0.1 to 1.9 and starts over at 0.1.
        EXPECT_GE(fOffset, 0.1f - 1e-5f);
        EXPECT_LE(fOffset, 1.9f + 1e-5f);
        if (fLastOffset >= 0.0f)
        {
            EXPECT_NEAR(fOffset, fLastOffset > 1.85f ? 0.1f : fLastOffset + 0.1f, 1e-5);
        }
        fLastOffset = fOffset;
    }
}

// A click that carries out an armed placement in a view of the model that is not the active
// one places the element under the cursor of the view clicked, not at the point another view
// of the model would give for the same pixel.
TEST(CQtDocumentShell, APlacementClickInAnotherViewOfTheModelPlacesUnderThatViewsCursor)
{
    AppWithoutNativeDialogs();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    pFrame->show();
    QApplication::setActiveWindow(pFrame);
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    CDocumentViews* pViews = app.FindViews(pDoc);
    ASSERT_NE(pViews, nullptr);
    pViews->OpenNewView(); // the second view is the active one
    const std::vector<CChildFrame*> frames = pViews->GetFrames();
    ASSERT_GE(frames.size(), 2u);
    pFrame->GetMdiArea()->setActiveSubWindow(frames.back());
    pFrame->GetMdiArea()->tileSubWindows(); // side by side, each in a window of its own
    for (CChildFrame* pChild : frames)
        pChild->showNormal();
    frames.front()->GetView()->GetView().SetDistance(12.0f);
    frames.back()->GetView()->GetView().SetDistance(40.0f);
    QApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pFrame));
    // Each view draws its frame, whose eye gives the floor point under the cursor.
    for (CChildFrame* pChild : frames)
        pChild->GetView()->grabFramebuffer();
    ASSERT_EQ(pFrame->GetActiveChild(), frames.back());

    CModelGLWidget* pClicked = frames.front()->GetView();
    const QPoint at(pClicked->width() / 4, pClicked->height() / 3);
    QTest::mouseMove(pClicked, at);
    double x = 0.0, y = 0.0;
    ASSERT_TRUE(pClicked->GetView().GetMouseFloorPoint(x, y));
    ASSERT_TRUE(pDoc->OnCreationCommand(32821)); // a sink at the next click
    QTest::mouseClick(pClicked, Qt::LeftButton, {}, at);
    QApplication::processEvents();
    ASSERT_EQ(pDoc->GetElementCount(), 1u);
    EXPECT_FALSE(pDoc->IsPlacing());
    CGLElement* p = pDoc->GetElements().front();
    EXPECT_NEAR(p->GetPositionX(), x, 1e-4);
    EXPECT_NEAR(p->GetPositionY(), y, 1e-4);
    EXPECT_EQ(recorder.GetCount(), 0u);
}
