#pragma once

#include "document/DocumentSettings.h"

#include <QDialog>
#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

class CColorSwatch;
class CFloorListDialog;
class CQoremuDoc;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The background page (dialog 645): grid and background colours, the grid spacing and a preview
// of the grid.
class CFloorPropertyPage1 : public QWidget
{
    Q_OBJECT
public:
    enum : int
    {
        IDC_GRID_COLOUR = 33642,
        IDC_BACK_COLOUR = 33643,
        IDC_SPACING = 1856,
        IDC_UNIT = 1887,
        IDC_PREVIEW = 1855,
        IDC_PREVIEW_BUTTON = 1891,
    };
    explicit CFloorPropertyPage1(QWidget* pParent = nullptr);

    void SetValues(const CEnvironmentSettings& s);
    // The controls over the settings (colours, spacing); a spacing that is not a number keeps
    // the one shown last.
    void GetValues(CEnvironmentSettings& s) const;
    // Pixels between two preview grid lines for a spacing in the unit: the spacing in millimetres
    // times 25 / 1000, cut to an integer, at least 1.
    static int PreviewStep(double dSpacing, const std::string& strUnit);
    int GetPreviewStep() const;
    QWidget* GetPreview() const { return m_pPreview; }

private:
    CColorSwatch* m_pGrid = nullptr;
    CColorSwatch* m_pBack = nullptr;
    QLineEdit* m_pSpacing = nullptr;
    QLabel* m_pUnit = nullptr;
    QWidget* m_pPreview = nullptr;
    std::string m_strUnit;
    double m_dSpacing = 1.0;
};

// The floor page (dialog 642): the values of one floor at a time, chosen in a drop-down list,
// with its drawing underlay, and the floor value list.
class CFloorPropertyPage2 : public QWidget
{
    Q_OBJECT
public:
    enum : int
    {
        IDC_FLOORS = 1893,
        IDC_LENGTH = 1879,
        IDC_WIDTH = 1880,
        IDC_ELEVATION = 1881,
        IDC_CENTRE_X = 1885,
        IDC_CENTRE_Z = 1886,
        IDC_COLOUR = 1882,
        IDC_SHOWN = 1878,
        IDC_DXF_FILE = 1883,
        IDC_DXF_SCALE = 1884,
        IDC_DXF_SHOWN = 1847,
        IDC_DXF_CENTRE_X = 2156,
        IDC_DXF_CENTRE_Y = 2157,
        IDC_CENTRE_FROM_HEADER = 2162,
        IDC_DEFAULTS = 1854,
        IDC_ADD_FLOOR = 1855,
        IDC_SHOW_LIST = 1836,
        IDS_FLOOR_ENTRY = 12323,
        IDS_LOAD_DXF = 12325,
        IDS_RELEASE_DXF = 12326,
        IDS_NO_LAYER = 439,
    };
    // The layer boxes of layers 1 to 8.
    static constexpr std::array<int, 8> kLayerBoxes = {1851, 1860, 1861, 1862,
                                                       1863, 1864, 1865, 1866};

    explicit CFloorPropertyPage2(QWidget* pParent = nullptr);

    // The floors in the display unit, the one shown first, the default floor size and storey
    // height (display unit).
    void SetValues(const CEnvironmentSettings& s, double dDefaultSize, double dStoreyHeight);
    void GetValues(CEnvironmentSettings& s) const;
    int GetFloorCount() const { return static_cast<int>(m_Floors.size()); }
    int GetSelected() const { return m_nSelected; }
    const CEnvironmentSettings::SFloor& GetFloor(int i) const
    {
        return m_Floors[static_cast<std::size_t>(i)];
    }
    void SelectFloor(int i);
    void AddFloor();
    void SetDefaults();
    void ToggleLayer(int nLayer); // 1..8
    void ToggleDrawingFile();
    // The drawing's centre from the extents in its file's header, in the display unit.
    void CentreFromDrawingHeader();
    // Metres to the display unit (the document's conversion; unchanged until set).
    void SetDisplayUnit(std::function<double(double)> toDisplay)
    {
        m_ToDisplay = std::move(toDisplay);
    }
    void ShowFloorList();
    CFloorListDialog* GetFloorList() const { return m_pFloorList; }
    // The floors the list shows: the active model's, not the ones the page edits.
    void SetFloorListSource(std::function<std::vector<CEnvironmentSettings::SFloor>()> source)
    {
        m_FloorListSource = std::move(source);
    }
    // Told the floor whose drawing file the page released: the document forgets it at once.
    void SetDrawingReleased(std::function<void(int nFloor)> released)
    {
        m_DrawingReleased = std::move(released);
    }
    // Puts the selected floor into the controls and sets which controls are enabled.
    void Refresh();
    // Whether the document holds the floor's drawing data (the header the centre is taken from).
    void SetDrawingLoaded(int nFloor, int bLoaded);

    // The file chooser of the drawing button (a file dialog unless replaced; an empty chooser
    // puts the dialog back); empty on Cancel.
    using FileChooser = std::function<std::string(QWidget* pParent)>;
    static void SetFileChooser(FileChooser chooser);

private:
    void StoreControls();
    CEnvironmentSettings::SFloor DefaultFloor(int nIndex) const;

    std::vector<CEnvironmentSettings::SFloor> m_Floors;
    int m_nSelected = 0;
    double m_dDefaultSize = 50.0;
    double m_dStoreyHeight = 3.0;
    std::function<double(double)> m_ToDisplay = [](double d) { return d; };
    std::function<void(int)> m_DrawingReleased;
    QComboBox* m_pFloors = nullptr;
    std::array<QLineEdit*, 5> m_apValues{}; // length, width, elevation, X and Z centre
    CColorSwatch* m_pColour = nullptr;
    QCheckBox* m_pShown = nullptr;
    QPushButton* m_pDxfFile = nullptr;
    QLineEdit* m_pDxfScale = nullptr;
    QCheckBox* m_pDxfShown = nullptr;
    QLineEdit* m_pDxfCentreX = nullptr;
    QLineEdit* m_pDxfCentreY = nullptr;
    std::array<QCheckBox*, 8> m_apLayers{};
    QPushButton* m_pFromHeader = nullptr; // enabled only while the floor's drawing is loaded
    std::vector<QLabel*> m_UnitLabels;
    std::vector<QWidget*> m_DxfControls;      // enabled only while the floor has a drawing file
    CFloorListDialog* m_pFloorList = nullptr; // a child, made at the first showing
    std::function<std::vector<CEnvironmentSettings::SFloor>()> m_FloorListSource;
};

// The control page (dialog 646): auto-connect distance, redraw interval, how long names show,
// and the three editing intervals.
class CFloorPropertyPage3 : public QWidget
{
    Q_OBJECT
public:
    enum : int
    {
        IDC_CONNECT_DISTANCE = 1861,
        IDC_REDRAW_INTERVAL = 1860,
        IDC_NAME_TIME = 2222,
        IDC_NAME_TIMED = 2220,
        IDC_NAME_UNTIL_CLICK = 2221,
        IDC_DIMENSION_STEP = 1858,
        IDC_ANGLE_STEP = 1859,
        IDC_SCALE_STEP = 1857,
        IDC_DISTANCE_UNIT = 1888,
        IDC_REDRAW_UNIT = 1889,
        IDC_NAME_TIME_UNIT = 1890,
    };
    explicit CFloorPropertyPage3(QWidget* pParent = nullptr);
    void SetValues(const CEnvironmentSettings& s);
    // The fields, and the chosen entry of each interval list.
    void GetValues(CEnvironmentSettings& s) const;
    QComboBox* GetList(int nId) const;

private:
    QLineEdit* m_pDistance = nullptr;
    QLineEdit* m_pRedraw = nullptr;
    QLineEdit* m_pNameTime = nullptr;
    QRadioButton* m_pTimed = nullptr;
    QRadioButton* m_pUntilClick = nullptr;
    std::array<QComboBox*, 3> m_apLists{}; // dimension, angle and scale intervals
    std::array<QLabel*, 3> m_apUnits{};    // beside the distance and the two times
};

// The database page (dialog 647): whether a database file is used, and its path.
class CFloorPropertyPage4 : public QWidget
{
    Q_OBJECT
public:
    enum : int
    {
        IDC_USE = 1835,
        IDC_CHOOSE = 1836,
        IDC_PATH = 1837,
        IDS_DEFAULT_NAME = 949,
    };
    explicit CFloorPropertyPage4(QWidget* pParent = nullptr);
    void SetValues(const CEnvironmentSettings& s);
    void GetValues(CEnvironmentSettings& s) const;
    void ChooseFile();

private:
    QCheckBox* m_pUse = nullptr;
    QPushButton* m_pChoose = nullptr;
    QLineEdit* m_pPath = nullptr;
};

// The environment settings sheet of one document (modeless, title string 748): the four pages
// above. They are shown disabled; Apply (12321) and OK hand the shown values to the document,
// Cancel drops floors added in the sheet.
class CFLoorPropertySheet : public QDialog
{
    Q_OBJECT
public:
    enum : int
    {
        IDS_TITLE = 748,
        IDC_OK = 1,
        IDC_CANCEL = 2,
        IDC_APPLY = 12321,
    };
    explicit CFLoorPropertySheet(CQoremuDoc& doc, QWidget* pParent = nullptr);

    void SetValues(const CEnvironmentSettings& settings);
    // The pages' values over the settings the sheet was filled with.
    CEnvironmentSettings GetValues() const;
    void Apply();

    CFloorPropertyPage1* GetPage1() const { return m_pPage1; }
    CFloorPropertyPage2* GetPage2() const { return m_pPage2; }
    CFloorPropertyPage3* GetPage3() const { return m_pPage3; }
    CFloorPropertyPage4* GetPage4() const { return m_pPage4; }
    QTabWidget* GetTabs() const { return m_pTabs; }

private:
    CQoremuDoc& m_Doc;
    CEnvironmentSettings m_Settings;
    QTabWidget* m_pTabs = nullptr;
    CFloorPropertyPage1* m_pPage1 = nullptr;
    CFloorPropertyPage2* m_pPage2 = nullptr;
    CFloorPropertyPage3* m_pPage3 = nullptr;
    CFloorPropertyPage4* m_pPage4 = nullptr;
};
