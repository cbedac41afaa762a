/*
 * Shows a document's environment settings on four tabbed pages and hands them back on Apply or OK.
 * The sheet's SetValues keeps a copy and fills the pages; GetValues starts from that copy and lets
 * each page overwrite its own fields, so settings without a control survive. The floor page works
 * on its own list of floors, one selected at a time: StoreControls writes the controls into the
 * selected floor and Refresh shows that floor again, so an operation that must keep typed text
 * stores first and refreshes last. Edits wait for Apply, except that releasing a drawing resets
 * the document's values for that floor at once. Callbacks set by the sheet link the floor page to
 * the document.
 */
#include "shell/FloorPropertySheet.h"

#include "document/QoremuDoc.h"
#include "dxf/DXFDataEntry.h"
#include "dxf/DXFGraphics.h"
#include "platform/Messages.h"
#include "shell/ColorSwatch.h"
#include "shell/DocumentShell.h"
#include "shell/FloorListDialog.h"
#include "shell/MainFrame.h"
#include "shell/QoremuApp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>
#include <utility>

namespace
{
// Returns its argument, so that a widget can be made, named and stored in one expression. The
// number as object name is how a widget is found by its id, as GetList does.
template <class T> T* Named(T* p, int nId)
{
    p->setObjectName(QString::number(nId));
    return p;
}

// Ten significant digits hide the noise of unit conversions: 0.30000000000000004 shows as 0.3.
// Very large or small values come out with an exponent, which Read understands.
QString Text(double d)
{
    return QString::number(d, 'g', 10);
}

// A float in the fewest digits that read back as the same float: 0.1 shows as 0.1, not as the
// 0.1000000015 its double holds.
QString Text(float f)
{
    // Tries 6, 7 and 8 digits and takes the first text that reads back equal. Nine digits are
    // enough for any finite float, so the return after the loop loses nothing.
    for (int nDigits = 6; nDigits < 9; ++nDigits)
    {
        const QString str = QString::number(static_cast<double>(f), 'g', nDigits);
        if (str.toFloat() == f)
            return str;
    }
    return QString::number(static_cast<double>(f), 'g', 9);
}

// The number in the edit, or the fallback when its text is not one.
double Read(const QLineEdit* pEdit, double dFallback)
{
    bool bOk = false;
    const double d = pEdit->text().trimmed().toDouble(&bOk);
    return bOk && std::isfinite(d) ? d : dFallback;
}

QLineEdit* MakeEdit(QWidget* pParent, int nId)
{
    auto* p = Named(new QLineEdit(pParent), nId);
    p->setMaximumWidth(120);
    return p;
}

// The grid preview: the background colour with grid lines every step pixels from pixel 2.
class CGridPreview : public QWidget
{
public:
    // Takes functions instead of values and calls them at each paint, so that a plain update() is
    // enough to show a change made on the page.
    CGridPreview(QWidget* pParent, std::function<int()> step, std::function<QColor()> back,
                 std::function<QColor()> grid)
        : QWidget(pParent), m_Step(std::move(step)), m_Back(std::move(back)),
          m_Grid(std::move(grid))
    {
        setMinimumSize(160, 120);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_Back());
        painter.setPen(m_Grid());
        // At least 1, since a step of 0 would keep the loops below from ever ending. A step of 25
        // gives lines at 2, 27, 52 and so on.
        const int h = std::max(1, m_Step());
        for (int x = 2; x < width(); x += h)
            painter.drawLine(x, 0, x, height());
        for (int y = 2; y < height(); y += h)
            painter.drawLine(0, y, width(), y);
    }

private:
    std::function<int()> m_Step;
    std::function<QColor()> m_Back, m_Grid;
};

QColor ColourOf(const CColorSwatch* p)
{
    return p->GetRgb();
}

// An open-file dialog offering strName; a name typed without extension is completed with the
// default one, so that "plan" opens "plan.DXF". Empty on Cancel.
std::string ChooseFileToOpen(QWidget* pParent, const char* pszExtension, const std::string& strName,
                             const char* pszFilter)
{
    QFileDialog dialog(pParent, QString(), QString::fromStdString(strName),
                       QString::fromStdString(ConvertFileFilter(pszFilter)));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QString::fromLatin1(pszExtension));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front().toStdString();
}

std::string ChooseDrawingFile(QWidget* pParent)
{
    return ChooseFileToOpen(pParent, "DXF", "*.DXF",
                            "DXF files (*.DXF)|*.DXF|All Files (*.*)|*.*||");
}

// One chooser shared by all floor pages, made at the first call. It is returned by reference so
// that SetFileChooser can replace it.
CFloorPropertyPage2::FileChooser& TheFileChooser()
{
    static CFloorPropertyPage2::FileChooser chooser = ChooseDrawingFile;
    return chooser;
}
} // namespace

// ---- Background page ----

CFloorPropertyPage1::CFloorPropertyPage1(QWidget* pParent) : QWidget(pParent)
{
    setObjectName("645");
    auto* pGrid = new QGridLayout(this);
    m_pGrid = Named(new CColorSwatch(this), IDC_GRID_COLOUR);
    m_pBack = Named(new CColorSwatch(this), IDC_BACK_COLOUR);
    m_pSpacing = MakeEdit(this, IDC_SPACING);
    m_pUnit = Named(new QLabel(this), IDC_UNIT);
    m_pPreview =
        Named(new CGridPreview(
                  this, [this] { return GetPreviewStep(); }, [this] { return ColourOf(m_pBack); },
                  [this] { return ColourOf(m_pGrid); }),
              IDC_PREVIEW);
    auto* pShow = Named(new QPushButton(QString::fromUtf8("预览"), this), IDC_PREVIEW_BUTTON);
    pGrid->addWidget(new QLabel(QString::fromUtf8("网格颜色"), this), 0, 0);
    pGrid->addWidget(m_pGrid, 0, 1);
    pGrid->addWidget(new QLabel(QString::fromUtf8("背景颜色"), this), 1, 0);
    pGrid->addWidget(m_pBack, 1, 1);
    pGrid->addWidget(new QLabel(QString::fromUtf8("网格间隔"), this), 2, 0);
    pGrid->addWidget(m_pSpacing, 2, 1);
    pGrid->addWidget(m_pUnit, 2, 2);
    pGrid->addWidget(m_pPreview, 3, 0, 1, 3);
    pGrid->addWidget(pShow, 4, 0);
    // A changed swatch repaints the preview straight away, unlike typed spacing, which asks for no
    // repaint until the button is clicked.
    for (CColorSwatch* p : {m_pGrid, m_pBack})
    {
        p->SetEnableFlag(true);
        connect(p, &CColorSwatch::ColourChanged, m_pPreview, qOverload<>(&QWidget::update));
    }
    connect(pShow, &QPushButton::clicked, this,
            [this]
            {
                // A readable spacing also becomes the new fallback, so text that later cannot be
                // read counts as the value previewed last.
                m_dSpacing = Read(m_pSpacing, m_dSpacing);
                m_pPreview->update();
            });
}

void CFloorPropertyPage1::SetValues(const CEnvironmentSettings& s)
{
    m_pGrid->SetColour({s.m_fGridR, s.m_fGridG, s.m_fGridB});
    m_pBack->SetColour({s.m_afBackground[0], s.m_afBackground[1], s.m_afBackground[2]});
    // Keeps the full value beside the edit, which shows ten digits of it; it stands in when the
    // edit's text is not a number.
    m_dSpacing = s.m_dGridSpacing;
    m_pSpacing->setText(Text(s.m_dGridSpacing));
    // PreviewStep needs the unit's name to turn the spacing into millimetres.
    m_strUnit = s.m_strLengthUnitName;
    m_pUnit->setText(QString::fromStdString(m_strUnit));
    m_pPreview->update();
}

void CFloorPropertyPage1::GetValues(CEnvironmentSettings& s) const
{
    const auto& grid = m_pGrid->GetColour();
    s.m_fGridR = grid[0];
    s.m_fGridG = grid[1];
    s.m_fGridB = grid[2];
    const auto& back = m_pBack->GetColour();
    for (std::size_t i = 0; i < 3; ++i)
        s.m_afBackground[i] = back[i];
    s.m_dGridSpacing = Read(m_pSpacing, m_dSpacing);
}

// Converts the spacing to millimetres and takes 25 pixels per metre: 2 m are 2000 mm and give 50
// pixels. A unit name not listed here counts as millimetres, so 100 with "mm" gives 2.5, cut to 2.
int CFloorPropertyPage1::PreviewStep(double dSpacing, const std::string& strUnit)
{
    double dMillimetres = dSpacing;
    if (strUnit == "cm")
        dMillimetres = dSpacing * 10.0;
    else if (strUnit == "m")
        dMillimetres = dSpacing * 1000.0;
    else if (strUnit == "inch")
        dMillimetres = dSpacing * 25.4;
    else if (strUnit == "feet")
        dMillimetres = dSpacing * 300.48; // the preview's own foot, not the 305 mm of lengths
    const double dPixels = dMillimetres * 25.0 * 0.001;
    // Written as a negation so that a NaN also ends up here, together with zero, negative and tiny
    // spacings.
    if (!(dPixels >= 1.0))
        return 1;
    // The cap comes before the cast, because converting a double beyond the range of int is
    // undefined.
    return dPixels > 100000.0 ? 100000 : static_cast<int>(dPixels);
}

int CFloorPropertyPage1::GetPreviewStep() const
{
    return PreviewStep(Read(m_pSpacing, m_dSpacing), m_strUnit);
}

// ---- Floor page ----

void CFloorPropertyPage2::SetFileChooser(FileChooser chooser)
{
    // An empty function brings the usual file dialog back. The change holds for pages that already
    // exist too, as they ask TheFileChooser on each click.
    TheFileChooser() = chooser ? std::move(chooser) : FileChooser(ChooseDrawingFile);
}

CFloorPropertyPage2::CFloorPropertyPage2(QWidget* pParent) : QWidget(pParent)
{
    setObjectName("642");
    auto* pGrid = new QGridLayout(this);
    m_pFloors = Named(new QComboBox(this), IDC_FLOORS);
    pGrid->addWidget(m_pFloors, 0, 0, 1, 2);
    // The order of these rows is the order of m_apValues, and StoreControls and Refresh list the
    // floor's fields in the same order. Moving a row means moving it in those two arrays as well,
    // or values land in the wrong field.
    const struct
    {
        int nId, nUnitId;
        const char* pszLabel;
    } kValues[] = {
        {IDC_LENGTH, 1894, "长度"},        {IDC_WIDTH, 1895, "宽度"},
        {IDC_ELEVATION, 1896, "高度"},     {IDC_CENTRE_X, 1897, "X轴的中心"},
        {IDC_CENTRE_Z, 1898, "Y轴的中心"},
    };
    int nRow = 1;
    for (std::size_t i = 0; i < std::size(kValues); ++i, ++nRow)
    {
        pGrid->addWidget(new QLabel(QString::fromUtf8(kValues[i].pszLabel), this), nRow, 0);
        m_apValues[i] = MakeEdit(this, kValues[i].nId);
        pGrid->addWidget(m_apValues[i], nRow, 1);
        auto* pUnit = Named(new QLabel(this), kValues[i].nUnitId);
        m_UnitLabels.push_back(pUnit);
        pGrid->addWidget(pUnit, nRow, 2);
    }
    m_pColour = Named(new CColorSwatch(this), IDC_COLOUR);
    m_pColour->SetEnableFlag(true);
    m_pShown = Named(new QCheckBox(QString::fromUtf8("显示地面"), this), IDC_SHOWN);
    pGrid->addWidget(m_pColour, nRow, 0);
    pGrid->addWidget(m_pShown, nRow++, 1);

    m_pDxfFile = Named(new QPushButton(this), IDC_DXF_FILE);
    m_pDxfScale = MakeEdit(this, IDC_DXF_SCALE);
    m_pDxfShown = Named(new QCheckBox(QString::fromUtf8("表示"), this), IDC_DXF_SHOWN);
    m_pDxfCentreX = MakeEdit(this, IDC_DXF_CENTRE_X);
    m_pDxfCentreY = MakeEdit(this, IDC_DXF_CENTRE_Y);
    pGrid->addWidget(m_pDxfFile, nRow, 0);
    pGrid->addWidget(m_pDxfShown, nRow++, 1);
    auto* pScaleLabel = new QLabel(QString::fromUtf8("显示倍率"), this);
    pGrid->addWidget(pScaleLabel, nRow, 0);
    pGrid->addWidget(m_pDxfScale, nRow++, 1);
    auto* pCentreX = Named(new QLabel(QStringLiteral("X"), this), 2160);
    auto* pCentreY = Named(new QLabel(QStringLiteral("Y"), this), 2161);
    pGrid->addWidget(pCentreX, nRow, 0);
    pGrid->addWidget(m_pDxfCentreX, nRow++, 1);
    pGrid->addWidget(pCentreY, nRow, 0);
    pGrid->addWidget(m_pDxfCentreY, nRow++, 1);
    m_pFromHeader = Named(new QPushButton(QString::fromUtf8("根据头变量进行设定"), this),
                          IDC_CENTRE_FROM_HEADER);
    pGrid->addWidget(m_pFromHeader, nRow++, 0, 1, 2);
    connect(m_pFromHeader, &QPushButton::clicked, this,
            &CFloorPropertyPage2::CentreFromDrawingHeader);
    auto* pLayers = new QWidget(this);
    auto* pLayerRow = new QHBoxLayout(pLayers);
    pLayerRow->setContentsMargins(0, 0, 0, 0);
    for (std::size_t k = 0; k < m_apLayers.size(); ++k)
    {
        // Box k is labelled k + 1 and stands for bit k of the floor's layer mask; ToggleLayer
        // takes the label's number, not the bit's.
        m_apLayers[k] = Named(new QCheckBox(QString::number(k + 1), pLayers), kLayerBoxes[k]);
        pLayerRow->addWidget(m_apLayers[k]);
        connect(m_apLayers[k], &QCheckBox::clicked, this,
                [this, k] { ToggleLayer(static_cast<int>(k) + 1); });
    }
    pGrid->addWidget(pLayers, nRow++, 0, 1, 3);
    // What makes sense only with a drawing file; Refresh enables or disables these together.
    // Disabling pLayers takes the layer boxes inside it along.
    m_DxfControls = {m_pDxfScale, m_pDxfShown, m_pDxfCentreX, m_pDxfCentreY,
                     pScaleLabel, pCentreX,    pCentreY,      pLayers};

    auto* pDefaults = Named(new QPushButton(QString::fromUtf8("按默认值设定"), this), IDC_DEFAULTS);
    auto* pAdd = Named(new QPushButton(QString::fromUtf8("添加地面"), this), IDC_ADD_FLOOR);
    auto* pList = Named(new QPushButton(QString::fromUtf8("显示一览表"), this), IDC_SHOW_LIST);
    pGrid->addWidget(pDefaults, nRow, 0);
    pGrid->addWidget(pAdd, nRow, 1);
    pGrid->addWidget(pList, nRow, 2);

    // activated comes from a choice by the user and not from setCurrentIndex, so SelectFloor can
    // set the index without being called again.
    connect(m_pFloors, &QComboBox::activated, this, &CFloorPropertyPage2::SelectFloor);
    connect(pDefaults, &QPushButton::clicked, this, &CFloorPropertyPage2::SetDefaults);
    connect(pAdd, &QPushButton::clicked, this, &CFloorPropertyPage2::AddFloor);
    connect(pList, &QPushButton::clicked, this, &CFloorPropertyPage2::ShowFloorList);
    connect(m_pDxfFile, &QPushButton::clicked, this, &CFloorPropertyPage2::ToggleDrawingFile);
    connect(m_pDxfShown, &QCheckBox::clicked, this,
            [this](bool bOn)
            {
                if (m_Floors.empty())
                    return;
                // Typed values go into the floor first, since the Refresh at the end overwrites
                // the edits with what the floor holds.
                StoreControls();
                auto& f = m_Floors[static_cast<std::size_t>(m_nSelected)];
                f.m_bUnderlay = bOn ? 1 : 0;
                // A shown drawing brings its floor with it. Refresh then locks the floor's own box
                // until the drawing is hidden again.
                if (bOn)
                    f.m_bPlate = 1;
                Refresh();
            });
}

// Floors are stacked by index: with a storey height of 3, index 0 lies at 0 and index 2 at 6.
// Fields not set here, such as the drawing, keep what SFloor starts with.
CEnvironmentSettings::SFloor CFloorPropertyPage2::DefaultFloor(int nIndex) const
{
    CEnvironmentSettings::SFloor f;
    f.m_dSizeX = m_dDefaultSize;
    f.m_dSizeZ = m_dDefaultSize;
    f.m_dOffsetX = 0.0;
    f.m_dOffsetZ = 0.0;
    f.m_dElevation = nIndex * m_dStoreyHeight;
    f.m_bPlate = 0;
    f.m_fPlateR = 0.2f;
    f.m_fPlateG = 0.3f;
    f.m_fPlateB = 0.2f;
    return f;
}

void CFloorPropertyPage2::SetValues(const CEnvironmentSettings& s, double dDefaultSize,
                                    double dStoreyHeight)
{
    m_dDefaultSize = dDefaultSize;
    m_dStoreyHeight = dStoreyHeight;
    // A working copy: the page changes this list, and the settings get it back in GetValues.
    m_Floors = s.m_aFloors;
    // Settings without floors get four default ones, at 0, 1, 2 and 3 storey heights. GetValues
    // returns them like any others, and the clamp below relies on the list not being empty.
    if (m_Floors.empty())
        for (int i = 0; i < 4; ++i)
            m_Floors.push_back(DefaultFloor(i));
    for (QLabel* p : m_UnitLabels)
        p->setText(QString::fromStdString(s.m_strLengthUnitName));
    QSignalBlocker block(m_pFloors);
    m_pFloors->clear();
    const std::string strEntry = LoadResourceString(IDS_FLOOR_ENTRY);
    for (std::size_t i = 0; i < m_Floors.size(); ++i)
        m_pFloors->addItem(QString::fromStdString(std::to_string(i + 1) + strEntry));
    // An index from the settings may lie outside the list: 7 with four floors selects index 3, a
    // negative one selects 0.
    m_nSelected = std::clamp(s.m_nCurrentFloor, 0, GetFloorCount() - 1);
    m_pFloors->setCurrentIndex(m_nSelected);
    Refresh();
}

void CFloorPropertyPage2::GetValues(CEnvironmentSettings& s) const
{
    // Text typed for the selected floor is still only in the controls, so it has to be stored
    // before the list is copied. The cast is needed because storing changes m_Floors.
    const_cast<CFloorPropertyPage2*>(this)->StoreControls();
    s.m_aFloors = m_Floors;
}

// Writes the controls into the floor at m_nSelected, so it must run before that index changes. The
// drawing's shown flag and the layer mask are left out, as their click handlers write them to the
// floor directly.
void CFloorPropertyPage2::StoreControls()
{
    if (m_Floors.empty())
        return;
    auto& f = m_Floors[static_cast<std::size_t>(m_nSelected)];
    double* apValues[5] = {&f.m_dSizeX, &f.m_dSizeZ, &f.m_dElevation, &f.m_dOffsetX, &f.m_dOffsetZ};
    // The fallback is the floor's present value, so an edit that is empty or unreadable leaves its
    // field unchanged.
    for (std::size_t i = 0; i < 5; ++i)
        *apValues[i] = Read(m_apValues[i], *apValues[i]);
    const auto& colour = m_pColour->GetColour();
    f.m_fPlateR = colour[0];
    f.m_fPlateG = colour[1];
    f.m_fPlateB = colour[2];
    f.m_bPlate = m_pShown->isChecked() ? 1 : 0;
    f.m_Drawing.m_fScale =
        static_cast<float>(Read(m_pDxfScale, static_cast<double>(f.m_Drawing.m_fScale)));
    f.m_Drawing.m_dLength1 = Read(m_pDxfCentreX, f.m_Drawing.m_dLength1);
    f.m_Drawing.m_dLength2 = Read(m_pDxfCentreY, f.m_Drawing.m_dLength2);
}

// The way back from StoreControls: shows the selected floor and sets which controls can be used.
// setChecked does not emit clicked, so none of the handlers that change a floor runs from here.
void CFloorPropertyPage2::Refresh()
{
    if (m_Floors.empty())
        return;
    const auto& f = m_Floors[static_cast<std::size_t>(m_nSelected)];
    const double adValues[5] = {f.m_dSizeX, f.m_dSizeZ, f.m_dElevation, f.m_dOffsetX, f.m_dOffsetZ};
    for (std::size_t i = 0; i < 5; ++i)
        m_apValues[i]->setText(Text(adValues[i]));
    m_pColour->SetColour({f.m_fPlateR, f.m_fPlateG, f.m_fPlateB});
    m_pShown->setChecked(f.m_bPlate != 0);
    m_pDxfScale->setText(Text(f.m_Drawing.m_fScale));
    m_pDxfShown->setChecked(f.m_bUnderlay != 0);
    m_pDxfCentreX->setText(Text(f.m_Drawing.m_dLength1));
    m_pDxfCentreY->setText(Text(f.m_Drawing.m_dLength2));
    // Bit k checks box k + 1: a mask of 5 checks layers 1 and 3.
    for (std::size_t k = 0; k < m_apLayers.size(); ++k)
        m_apLayers[k]->setChecked((f.m_nUnderlayLayers >> k) & 1);
    const bool bFile = !f.m_Drawing.m_strFileName.empty();
    for (QWidget* p : m_DxfControls)
        p->setEnabled(bFile);
    // A file name alone is not enough here: the header is offered once the document has loaded the
    // drawing, which SetDrawingLoaded reports after Apply.
    m_pFromHeader->setEnabled(bFile && f.m_Drawing.m_bLoaded != 0);
    // While the drawing is shown its floor has to be shown too, so the box cannot be cleared.
    m_pShown->setEnabled(f.m_bUnderlay == 0);
    // One button does both jobs, and its text follows the test ToggleDrawingFile makes: a file
    // name means release, none means load.
    m_pDxfFile->setText(
        QString::fromStdString(LoadResourceString(bFile ? IDS_RELEASE_DXF : IDS_LOAD_DXF)));
}

// The document may hold more floors than this page, so an index outside the list is ignored. The
// controls do not change until the caller runs Refresh.
void CFloorPropertyPage2::SetDrawingLoaded(int nFloor, int bLoaded)
{
    if (nFloor < 0 || nFloor >= GetFloorCount())
        return;
    m_Floors[static_cast<std::size_t>(nFloor)].m_Drawing.m_bLoaded = bLoaded;
}

void CFloorPropertyPage2::SelectFloor(int i)
{
    if (i < 0 || i >= GetFloorCount())
        return;
    // Has to come before m_nSelected changes; otherwise the edits of the old floor would be
    // written into the new one.
    StoreControls();
    m_nSelected = i;
    {
        QSignalBlocker block(m_pFloors);
        m_pFloors->setCurrentIndex(i);
    }
    Refresh();
    // The list window takes a copy of the floors, so it is handed the values just stored.
    if (m_pFloorList != nullptr)
        m_pFloorList->SetFloors(m_Floors);
    update();
}

void CFloorPropertyPage2::AddFloor()
{
    StoreControls();
    // The old count is the index of the new floor: with four floors it is 4, so the entry is
    // numbered 5 and the floor lies four storey heights up.
    const int n = GetFloorCount();
    m_Floors.push_back(DefaultFloor(n)); // drawing scale 1, not shown, every layer, centre 0
    m_pFloors->addItem(
        QString::fromStdString(std::to_string(n + 1) + LoadResourceString(IDS_FLOOR_ENTRY)));
    m_nSelected = n;
    {
        QSignalBlocker block(m_pFloors);
        m_pFloors->setCurrentIndex(n);
    }
    Refresh();
}

void CFloorPropertyPage2::SetDefaults()
{
    if (m_Floors.empty())
        return;
    // The fields are copied one by one, as assigning the whole floor would also replace its
    // drawing, the drawing's shown flag and the layers.
    const CEnvironmentSettings::SFloor d = DefaultFloor(m_nSelected);
    auto& f = m_Floors[static_cast<std::size_t>(m_nSelected)];
    f.m_dSizeX = d.m_dSizeX;
    f.m_dSizeZ = d.m_dSizeZ;
    f.m_dOffsetX = d.m_dOffsetX;
    f.m_dOffsetZ = d.m_dOffsetZ;
    f.m_dElevation = d.m_dElevation;
    f.m_bPlate = 0;
    f.m_fPlateR = d.m_fPlateR;
    f.m_fPlateG = d.m_fPlateG;
    f.m_fPlateB = d.m_fPlateB;
    Refresh();
}

void CFloorPropertyPage2::ToggleLayer(int nLayer)
{
    if (m_Floors.empty() || nLayer < 1 || nLayer > 8)
        return;
    // Stored first so that the Refresh below does not throw away what was typed.
    StoreControls();
    auto& f = m_Floors[static_cast<std::size_t>(m_nSelected)];
    // Flips one bit and keeps the lower eight: layer 3 turns 255 into 251, and a second click
    // turns it into 255 again.
    f.m_nUnderlayLayers = (f.m_nUnderlayLayers ^ (1 << (nLayer - 1))) & 0xFF;
    // At least one layer stays on. Clearing the last one, such as layer 3 in a mask of 4, shows
    // the message and leaves layer 1 checked.
    if (f.m_nUnderlayLayers == 0)
    {
        ShowMessageBox(IDS_NO_LAYER);
        f.m_nUnderlayLayers = 1;
    }
    Refresh();
}

void CFloorPropertyPage2::ToggleDrawingFile()
{
    if (m_Floors.empty())
        return;
    StoreControls();
    auto& f = m_Floors[static_cast<std::size_t>(m_nSelected)];
    // The file name alone decides between releasing and choosing.
    if (!f.m_Drawing.m_strFileName.empty())
    {
        // Released: the floor keeps no drawing and its drawing settings start over.
        f.m_Drawing = SFloorDrawing();
        f.m_bUnderlay = 0;
        f.m_nUnderlayLayers = 255;
        // Tells the document right away, without waiting for Apply. The callback is optional;
        // without one just the page's own floor is reset.
        if (m_DrawingReleased)
            m_DrawingReleased(m_nSelected);
        Refresh();
        return;
    }
    const std::string strPath = TheFileChooser()(this);
    if (strPath.empty())
        return;
    // A new drawing starts out shown, and the floor with it, the same pair the drawing's box sets
    // when it is checked.
    f.m_Drawing.m_strFileName = strPath;
    f.m_bPlate = 1;
    f.m_bUnderlay = 1;
    Refresh();
}

void CFloorPropertyPage2::CentreFromDrawingHeader()
{
    if (m_Floors.empty())
        return;
    StoreControls();
    auto& f = m_Floors[static_cast<std::size_t>(m_nSelected)];
    if (f.m_Drawing.m_strFileName.empty())
        return;
    CDXFDataEntry data;
    CDXFFileEntry file;
    // Reads the file again for its header; the floor receives nothing from it but the two centre
    // values below.
    if (CDXFGraphics::LoadDXFFile(nullptr, f.m_Drawing.m_strFileName, &data, &file) == 0)
        return; // an unreadable file leaves the centre as it was
    // The midpoint of the extents as the reader keeps them (metres, y turned into the floor's
    // z the way the drawing is drawn, so that the drawing comes to lie centred), scaled and cut
    // to an integer.
    // The scale shown, which Apply hands on with this centre, so that the two place the drawing
    // together; the header is the file's, the one the document loaded the drawing from.
    const double dScale = f.m_Drawing.m_fScale;
    // Extents from 2 to 9 at a scale of 1.5 give 5.5 * 1.5 = 8.25, cut to 8 and then converted to
    // the display unit. The cut goes towards zero, so -8.25 becomes -8, and it is made before the
    // conversion, so that the unit shown does not change the result.
    const auto centre = [this, dScale](double dMin, double dMax)
    { return m_ToDisplay(std::trunc((dMin + dMax) * 0.5 * dScale)); };
    f.m_Drawing.m_dLength1 = centre(data.m_fExtMinX, data.m_fExtMaxX);
    f.m_Drawing.m_dLength2 = centre(data.m_fExtMinY, data.m_fExtMaxY);
    Refresh();
}

void CFloorPropertyPage2::ShowFloorList()
{
    StoreControls();
    // Made at the first request and kept as a child of this page, so a second click brings the
    // same window to the front.
    if (m_pFloorList == nullptr)
    {
        m_pFloorList = new CFloorListDialog(this);
        // The list gets its own copy of the source here, so the source has to be set on the page
        // before the list is first opened.
        m_pFloorList->SetSource(m_FloorListSource);
    }
    // These floors show only if the list has no source; with one, it asks the source at each
    // refill.
    m_pFloorList->SetFloors(m_Floors);
    m_pFloorList->show();
    m_pFloorList->raise();
}

// ---- Control page ----

CFloorPropertyPage3::CFloorPropertyPage3(QWidget* pParent) : QWidget(pParent)
{
    setObjectName("646");
    auto* pGrid = new QGridLayout(this);
    m_pDistance = MakeEdit(this, IDC_CONNECT_DISTANCE);
    m_pRedraw = MakeEdit(this, IDC_REDRAW_INTERVAL);
    m_pNameTime = MakeEdit(this, IDC_NAME_TIME);
    m_pTimed = Named(new QRadioButton(QString::fromUtf8("指定显示时间"), this), IDC_NAME_TIMED);
    m_pUntilClick = Named(new QRadioButton(QString::fromUtf8("直到用鼠标点击为止不消失"), this),
                          IDC_NAME_UNTIL_CLICK);
    // The group makes the two radio buttons exclude each other, so m_pUntilClick alone tells the
    // mode in GetValues.
    auto* pGroup = new QButtonGroup(this);
    pGroup->addButton(m_pTimed);
    pGroup->addButton(m_pUntilClick);
    // The order is that of m_anIntervals, which SetValues and GetValues index with the same i.
    const int anLists[3] = {IDC_DIMENSION_STEP, IDC_ANGLE_STEP, IDC_SCALE_STEP};
    for (std::size_t i = 0; i < 3; ++i)
        m_apLists[i] = Named(new QComboBox(this), anLists[i]);
    const int anUnits[3] = {IDC_DISTANCE_UNIT, IDC_REDRAW_UNIT, IDC_NAME_TIME_UNIT};
    for (std::size_t i = 0; i < 3; ++i)
        m_apUnits[i] = Named(new QLabel(this), anUnits[i]);
    int nRow = 0;
    const std::tuple<const char*, QWidget*, QLabel*> kRows[] = {
        {"自动连接距离", m_pDistance, m_apUnits[0]}, {"重绘间隔", m_pRedraw, m_apUnits[1]},
        {"显示时间", m_pNameTime, m_apUnits[2]},     {"尺寸间隔", m_apLists[0], nullptr},
        {"角度间隔", m_apLists[1], nullptr},         {"比例间隔", m_apLists[2], nullptr},
    };
    for (const auto& [pszLabel, pWidget, pUnit] : kRows)
    {
        pGrid->addWidget(new QLabel(QString::fromUtf8(pszLabel), this), nRow, 0);
        pGrid->addWidget(pWidget, nRow, 1);
        if (pUnit != nullptr)
            pGrid->addWidget(pUnit, nRow, 2);
        ++nRow;
    }
    pGrid->addWidget(m_pTimed, nRow++, 0, 1, 2);
    pGrid->addWidget(m_pUntilClick, nRow, 0, 1, 2);
}

// Looks for the object name Named gave each list; an id that belongs to none of the three yields
// null.
QComboBox* CFloorPropertyPage3::GetList(int nId) const
{
    for (QComboBox* p : m_apLists)
        if (p->objectName() == QString::number(nId))
            return p;
    return nullptr;
}

void CFloorPropertyPage3::SetValues(const CEnvironmentSettings& s)
{
    m_pDistance->setText(Text(s.m_dFurtherLength));
    m_pRedraw->setText(Text(s.m_dRedrawInterval));
    m_pNameTime->setText(Text(s.m_dNameDisplayTime));
    (s.m_nLabelMode == 1 ? m_pUntilClick : m_pTimed)->setChecked(true);
    // The distance is a length in the display unit, the two times are in the display time unit.
    m_apUnits[0]->setText(QString::fromStdString(s.m_strLengthUnitName));
    m_apUnits[1]->setText(QString::fromStdString(s.m_strTimeUnitName));
    m_apUnits[2]->setText(QString::fromStdString(s.m_strTimeUnitName));
    // The dimension steps follow the length unit: finer units take larger numbers.
    const std::vector<const char*> dimension =
        s.m_nLengthUnit == 0   ? std::vector<const char*>{"1000", "100", "10"}
        : s.m_nLengthUnit == 1 ? std::vector<const char*>{"100", "10", "1"}
                               : std::vector<const char*>{"10", "1", "0.1"};
    const std::vector<const char*> lists[3] = {
        dimension, {"10", "1", "0.1"}, {"1.0", "0.5", "0.1"}};
    // The lists are the dimension, angle and scale steps, the order of the settings' indexes.
    for (std::size_t i = 0; i < 3; ++i)
    {
        m_apLists[i]->clear();
        for (const char* psz : lists[i])
            m_apLists[i]->addItem(QString::fromLatin1(psz));
        // A stored index outside the three entries picks the nearest: 5 selects the last, -1 the
        // first.
        m_apLists[i]->setCurrentIndex(std::clamp(s.m_anIntervals[i], 0, 2));
    }
}

void CFloorPropertyPage3::GetValues(CEnvironmentSettings& s) const
{
    // The fallbacks are the values already in s, which the sheet fills from its own copy, so an
    // unreadable edit leaves the setting as it was.
    s.m_dFurtherLength = Read(m_pDistance, s.m_dFurtherLength);
    s.m_dRedrawInterval = Read(m_pRedraw, s.m_dRedrawInterval);
    s.m_dNameDisplayTime = Read(m_pNameTime, s.m_dNameDisplayTime);
    s.m_nLabelMode = m_pUntilClick->isChecked() ? 1 : 0;
    // A list without entries has index -1, which is stored as 0.
    for (std::size_t i = 0; i < 3; ++i)
        s.m_anIntervals[i] = std::max(0, m_apLists[i]->currentIndex());
}

// ---- Database page ----

CFloorPropertyPage4::CFloorPropertyPage4(QWidget* pParent) : QWidget(pParent)
{
    setObjectName("647");
    auto* pLayout = new QVBoxLayout(this);
    m_pUse = Named(new QCheckBox(QString::fromUtf8("使用mdb文件"), this), IDC_USE);
    m_pChoose = Named(new QPushButton(QString::fromUtf8("选择mdb文件"), this), IDC_CHOOSE);
    m_pPath = Named(new QLineEdit(this), IDC_PATH);
    m_pPath->setReadOnly(true);
    pLayout->addWidget(m_pUse);
    pLayout->addWidget(m_pChoose, 0, Qt::AlignLeft);
    pLayout->addWidget(m_pPath);
    pLayout->addStretch();
    connect(m_pUse, &QCheckBox::clicked, this,
            [this]
            {
                // Their own state, not the one the page's state hides: the sheet shows the
                // page disabled, which would make every click enable them.
                m_pChoose->setEnabled(!m_pChoose->isEnabledTo(this));
                m_pPath->setEnabled(!m_pPath->isEnabledTo(this));
            });
    connect(m_pChoose, &QPushButton::clicked, this, &CFloorPropertyPage4::ChooseFile);
}

void CFloorPropertyPage4::SetValues(const CEnvironmentSettings& s)
{
    m_pUse->setChecked(s.m_bDatabase != 0);
    m_pPath->setText(QString::fromStdString(s.m_strDatabasePath));
    // setChecked emits no clicked signal, so the handler that switches these two does not run and
    // their state is set here. That handler just flips it, so it has to agree with the box from
    // the start.
    m_pChoose->setEnabled(s.m_bDatabase != 0);
    m_pPath->setEnabled(s.m_bDatabase != 0);
}

void CFloorPropertyPage4::GetValues(CEnvironmentSettings& s) const
{
    s.m_bDatabase = m_pUse->isChecked() ? 1 : 0;
    s.m_strDatabasePath = m_pPath->text().toStdString();
}

void CFloorPropertyPage4::ChooseFile()
{
    const std::string strPath =
        ChooseFileToOpen(this, "mdb", LoadResourceString(IDS_DEFAULT_NAME) + ".mdb",
                         "mdb file (*.mdb)|*.mdb|All Files (*.*)|*.*||");
    // Cancel leaves both the path and the box untouched.
    if (strPath.empty())
        return;
    m_pPath->setText(QString::fromStdString(strPath));
    // Emits no clicked, so the button and the path are not flipped by this.
    m_pUse->setChecked(true);
}

// ---- The sheet ----

CFLoorPropertySheet::CFLoorPropertySheet(CQoremuDoc& doc, QWidget* pParent)
    : QDialog(pParent), m_Doc(doc)
{
    setWindowTitle(QString::fromStdString(LoadResourceString(IDS_TITLE)));
    // The sheet deletes itself when it closes, so it must be created with new, and a pointer to it
    // is no longer valid after OK or Cancel.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* pLayout = new QVBoxLayout(this);
    m_pTabs = new QTabWidget(this);
    m_pPage1 = new CFloorPropertyPage1(m_pTabs);
    m_pPage2 = new CFloorPropertyPage2(m_pTabs);
    m_pPage3 = new CFloorPropertyPage3(m_pTabs);
    m_pPage4 = new CFloorPropertyPage4(m_pTabs);
    m_pTabs->addTab(m_pPage1, QString::fromUtf8("背景"));
    m_pTabs->addTab(m_pPage2, QString::fromUtf8("地面"));
    m_pTabs->addTab(m_pPage3, QString::fromUtf8("控制"));
    m_pTabs->addTab(m_pPage4, QString::fromUtf8("数据库"));
    pLayout->addWidget(m_pTabs);
    // The settings are shown, not changed here; Apply and OK still hand them to the document.
    for (QWidget* p : {static_cast<QWidget*>(m_pPage1), static_cast<QWidget*>(m_pPage2),
                       static_cast<QWidget*>(m_pPage3), static_cast<QWidget*>(m_pPage4)})
        p->setEnabled(false);

    auto* pButtons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel, this);
    Named(pButtons->button(QDialogButtonBox::Ok), IDC_OK);
    Named(pButtons->button(QDialogButtonBox::Apply), IDC_APPLY);
    Named(pButtons->button(QDialogButtonBox::Cancel), IDC_CANCEL);
    // OK is Apply followed by closing, so the pages are read while the sheet is still open.
    connect(pButtons, &QDialogButtonBox::accepted, this,
            [this]
            {
                Apply();
                accept();
            });
    // Floors added in the sheet live only in the sheet: closing without Apply drops them.
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(pButtons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            &CFLoorPropertySheet::Apply);
    pLayout->addWidget(pButtons);
}

void CFLoorPropertySheet::SetValues(const CEnvironmentSettings& s)
{
    // The base GetValues builds on; whatever no page edits goes back to the document from here.
    m_Settings = s;
    m_pPage1->SetValues(s);
    // The callbacks hold this sheet and reach the document through m_Doc. The page is a child of
    // the sheet and goes with it, but the document has to outlive both.
    m_pPage2->SetDisplayUnit([this](double dMetres) { return m_Doc.ToDisplayUnits(dMetres); });
    // The document's drawing values of a released floor: present, shown and layers go back.
    // They are this sheet's model's, also while another model's window is active.
    m_pPage2->SetDrawingReleased(
        [this](int nFloor)
        {
            // The same values ToggleDrawingFile gives the page's own floor, so that page and
            // document agree after a release.
            m_Doc.SetFloorSettingA(nFloor, 0);
            m_Doc.SetFloorSettingB(nFloor, 0);
            m_Doc.SetFloorSettingC(nFloor, 255);
        });
    m_pPage2->SetFloorListSource(
        [this]
        {
            // The list shows the floors of the model in the active window.
            CQoremuDoc* pDoc = &m_Doc;
            // Without an application, a main frame or an active document the list falls back to
            // the sheet's own document.
            if (const CQoremuApp* pApp = GetQoremuApp(); pApp != nullptr && pApp->GetMainFrame())
                if (CQoremuDoc* pActive = pApp->GetMainFrame()->GetActiveDocument())
                    pDoc = pActive;
            // Read from the floor tables, not by filling sheet settings: a fill marks every
            // floor's drawing for a rebuild.
            std::vector<CEnvironmentSettings::SFloor> floors(
                static_cast<std::size_t>(pDoc->GetFloorCount()));
            for (int i = 0; i < pDoc->GetFloorCount(); ++i)
            {
                CEnvironmentSettings::SFloor& f = floors[static_cast<std::size_t>(i)];
                // A floor without a record keeps the sizes and centres SFloor starts with; its
                // elevation comes from a call of its own below.
                if (const SFloorRecord* pFloor = pDoc->GetFloorRecord(i))
                {
                    f.m_dSizeX = pDoc->ToDisplayUnits(pFloor->m_dSizeX);
                    f.m_dSizeZ = pDoc->ToDisplayUnits(pFloor->m_dSizeZ);
                    f.m_dOffsetX = pDoc->ToDisplayUnits(pFloor->m_dOffsetX);
                    f.m_dOffsetZ = pDoc->ToDisplayUnits(pFloor->m_dOffsetZ);
                }
                f.m_dElevation = pDoc->ToDisplayUnits(pDoc->GetFloorElevation(i));
            }
            return floors;
        });
    // New floors are 50 m square and 3 m apart. Both are converted first, because the page works
    // in display units throughout.
    m_pPage2->SetValues(s, m_Doc.ToDisplayUnits(50.0), m_Doc.ToDisplayUnits(3.0));
    m_pPage3->SetValues(s);
    m_pPage4->SetValues(s);
}

// Works on a copy, so reading the pages leaves m_Settings alone until Apply stores the result. The
// floor selected on the page becomes the current one.
CEnvironmentSettings CFLoorPropertySheet::GetValues() const
{
    CEnvironmentSettings s = m_Settings;
    m_pPage1->GetValues(s);
    m_pPage2->GetValues(s);
    m_pPage3->GetValues(s);
    m_pPage4->GetValues(s);
    s.m_nCurrentFloor = m_pPage2->GetSelected();
    return s;
}

void CFLoorPropertySheet::Apply()
{
    // Stored as the new base, so that a second Apply starts from what was applied and not from
    // what the sheet was opened with.
    m_Settings = GetValues();
    m_Doc.ApplyOptions(m_Settings);
    // A drawing chosen in the sheet is loaded by the document only now.
    for (int i = 0; i < m_pPage2->GetFloorCount(); ++i)
        if (const SFloorRecord* pFloor = m_Doc.GetFloorRecord(i))
            m_pPage2->SetDrawingLoaded(i, pFloor->m_Drawing.m_bLoaded);
    // Shows the flags just read back; a drawing that did load now enables the button that takes
    // the centre from its header.
    m_pPage2->Refresh();
    m_pPage2->update();
    // Null until the list is first opened. The refill comes after ApplyOptions so that a list
    // reading the document finds the new values.
    if (CFloorListDialog* pList = m_pPage2->GetFloorList())
        pList->Refill();
}
