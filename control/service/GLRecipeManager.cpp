// The recipe manager: playing data series back as colours on other elements, its colour scale,
// archive record, indicator and drawing.
#include "control/service/GLRecipeManager.h"

#include "document/QoremuDoc.h"
#include "document/SelectionCommands.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "geometry/GLSolids.h"
#include "kernel/DeviceMessage.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Text.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLRecipeManager, CGLElement, 1)

namespace
{
enum : int
{
    RECIPE_V1 = 1,
    RECIPE_V2_INDICATOR = 2, // + indicator flag, limits, colours and rectangle
    RECIPE_V3_RANGES = 3,    // + luminance and saturation ranges
};
enum : unsigned
{
    IDS_NO_SUCH_DEVICE = 12539,
    IDS_NO_SUCH_RECIPE = 12543,
    ID_TOGGLE_INDICATOR = 33876,
};
const int INDICATOR_ITEM = 3;

CRecipeIndicatorHost*& Host()
{
    static CRecipeIndicatorHost* s_pHost = nullptr;
    return s_pHost;
}

int HueToValue(int n1, int n2, int nHue)
{
    nHue = ((nHue % 240) + 240) % 240;
    if (nHue < 40)
        return n1 + ((n2 - n1) * nHue + 20) / 40;
    if (nHue < 120)
        return n2;
    if (nHue < 160)
        return n1 + ((n2 - n1) * (160 - nHue) + 20) / 40;
    return n1;
}

void ToggleSelectedIndicator(CQoremuDoc& doc)
{
    if (auto* p = dynamic_cast<CGLRecipeManager*>(doc.GetSelectedElement()))
        p->ToggleIndicator();
}
} // namespace

void SetRecipeIndicatorHost(CRecipeIndicatorHost* pHost)
{
    Host() = pHost;
}

CRecipeIndicatorHost* GetRecipeIndicatorHost()
{
    return Host();
}

void RegisterRecipeManagerCommands()
{
    RegisterSelectionCommand(ID_TOGGLE_INDICATOR, &ToggleSelectedIndicator);
}

std::array<int, 3> HlsToRgb(int nHue, int nLuminance, int nSaturation)
{
    const int L = std::clamp(nLuminance, 0, 240), S = std::clamp(nSaturation, 0, 240);
    if (S == 0)
    {
        const int n = (L * 255 + 120) / 240;
        return {n, n, n};
    }
    const int m2 = L <= 120 ? (L * (240 + S) + 120) / 240 : L + S - (L * S + 120) / 240;
    const int m1 = 2 * L - m2;
    auto byte = [](int n) { return std::clamp((n * 255 + 120) / 240, 0, 255); };
    return {byte(HueToValue(m1, m2, nHue + 80)), byte(HueToValue(m1, m2, nHue)),
            byte(HueToValue(m1, m2, nHue - 80))};
}

CGLRecipeManager::CGLRecipeManager()
{
    CGLRecipeManager::InitializeElement();
}

CGLRecipeManager::~CGLRecipeManager()
{
    if (m_bIndicatorShown != 0 && Host() != nullptr)
        Host()->CloseIndicator(*this);
}

void CGLRecipeManager::InitializeElement()
{
    CGLElement::InitializeElement();
    SetSize(0.2f, 0.2f, 0.2f);
    SetColor1(0.2f, 0.6f, 0.7f);
    m_nVersion = RECIPE_VERSION;
    m_strDataFile = "data.dat";
    m_strRecipeFile = "recipe.dat";
    m_fElapsed = 0.0f;
    m_nStartTime = 0; // a new manager starts its day at midnight
    m_nReserved1 = m_nReserved2 = 0;
    m_bIndicatorShown = 0;
    m_nLowLimit = 0;
    m_nHighLimit = 120;
    m_aHighColour = {1.0f, 0.0f, 0.0f};
    m_aLowColour = {0.1f, 0.1f, 0.1f};
    m_aLuminance = {60, 120};
    m_aSaturation = {240, 240};
    m_aIndicatorRect = {};
    m_aLines.clear();
    m_Recipes.clear();
}

// ---- Schedule ----

void CGLRecipeManager::AddLine(const std::string& strElement, const std::string& strRecipe,
                               std::uint32_t nStart, std::uint32_t nEnd)
{
    SLine line;
    line.m_strElement = strElement;
    line.m_strRecipe = strRecipe;
    line.m_nStart = nStart;
    line.m_nEnd = nEnd;
    m_aLines.push_back(std::move(line));
}

void CGLRecipeManager::SetRecipe(const std::string& strRecipe, std::vector<double> aSeries)
{
    m_Recipes[strRecipe] = std::move(aSeries);
    for (SLine& line : m_aLines)
        line.m_pSeries = nullptr;
}

std::array<float, 3> CGLRecipeManager::ColourOfValue(double dValue) const
{
    const double dLow = m_nLowLimit, dHigh = m_nHighLimit;
    if (dValue < dLow)
        return m_aLowColour;
    if (dValue > dHigh)
        return m_aHighColour;
    // Only equal limits come this far without a scale: the value is the limit, low colour.
    if (dHigh <= dLow)
        return m_aLowColour;
    const std::array<int, 3> hls = ScaleHls(dValue);
    const std::array<int, 3> rgb = HlsToRgb(hls[0], hls[1], hls[2]);
    return {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f};
}

std::array<int, 3> CGLRecipeManager::ScaleHls(double dValue) const
{
    const double t = dValue - m_nLowLimit, s = static_cast<double>(m_nHighLimit) - m_nLowLimit;
    if (s <= 0.0)
        return {160, m_aLuminance[0], m_aSaturation[0]};
    // Cut toward zero, as the scale's whole numbers are. The ends of the ranges are any the
    // file holds: their difference is taken in double, where it cannot overflow.
    auto whole = [](double d) { return static_cast<int>(std::clamp(d, -1.0e6, 1.0e6)); };
    return {
        whole(160.0 - t * 160.0 / s),
        whole(m_aLuminance[0] + (static_cast<double>(m_aLuminance[1]) - m_aLuminance[0]) * t / s),
        whole(m_aSaturation[0] +
              (static_cast<double>(m_aSaturation[1]) - m_aSaturation[0]) * t / s)};
}

// ---- Simulation ----

void CGLRecipeManager::OnSimulationStart()
{
    if (m_pDocument != nullptr)
        if (CQoremuDoc* pDoc = DocumentOf(m_pDocument))
            pDoc->SetClockFromSeconds(m_nStartTime, 0);
    m_fElapsed = 0.0f;
}

int CGLRecipeManager::ResetForRun()
{
    for (SLine& line : m_aLines)
    {
        line.m_nPosition = 0;
        line.m_bActive = 0;
    }
    return 1;
}

int CGLRecipeManager::TransferStep(float fDt, int /*nFlag*/, CGLElement* /*pOrigin*/)
{
    const std::int64_t nNow = static_cast<std::int64_t>(m_fElapsed) + m_nStartTime;
    for (SLine& line : m_aLines)
    {
        // The lines stand in ascending start order: a later start ends the walk.
        if (static_cast<std::int64_t>(line.m_nStart) > nNow)
            break;
        if (static_cast<std::int64_t>(line.m_nEnd) >= nNow)
        {
            line.m_nPosition = static_cast<std::int32_t>(nNow - line.m_nStart);
            PaintLine(line);
        }
        else if (line.m_bActive != 0)
        {
            line.m_bActive = 0;
            if (CGLElement* p = FindLineElement(line))
                p->SetForm(0);
        }
    }
    // Kept as a float summed step by step; over days of small steps it lags the clock.
    m_fElapsed += fDt;
    return 1;
}

CGLElement* CGLRecipeManager::FindLineElement(SLine& line)
{
    const CElementDocServices* pDoc = m_pDocument;
    if (line.m_pElement != nullptr &&
        (pDoc == nullptr ||
         (pDoc->IsInElementList(line.m_pElement) && line.m_pElement->GetId() == line.m_nElementId)))
        return line.m_pElement;
    line.m_pElement = nullptr;
    // Not found yet (or gone): the element map first, then the document, which links both.
    CGLElement* p = nullptr;
    if (auto it = GetNeighbourMap().find(line.m_strElement); it != GetNeighbourMap().end())
        p = it->second;
    if (p == nullptr && m_pDocument != nullptr)
    {
        p = m_pDocument->FindElementByName(line.m_strElement);
        // A line may name the manager itself; it is not entered as its own neighbour.
        if (p != nullptr && p != this)
        {
            AddNeighbour(p->GetName(), p);
            p->AddNeighbour(GetName(), this);
        }
    }
    if (p == nullptr)
        return nullptr;
    line.m_pElement = p;
    line.m_nElementId = p->GetId();
    return p;
}

void CGLRecipeManager::PaintLine(SLine& line)
{
    CGLElement* pElement = FindLineElement(line);
    if (pElement == nullptr)
    {
        ReportDeviceMessage(
            this, 1, 1, "%s",
            qtext::Format(LoadResourceString(IDS_NO_SUCH_DEVICE).c_str(), line.m_strElement.c_str())
                .c_str());
        return;
    }
    if (line.m_pSeries == nullptr)
    {
        auto it = m_Recipes.find(line.m_strRecipe);
        if (it == m_Recipes.end())
        {
            ReportDeviceMessage(this, 1, 1, "%s",
                                qtext::Format(LoadResourceString(IDS_NO_SUCH_RECIPE).c_str(),
                                              line.m_strRecipe.c_str())
                                    .c_str());
            return;
        }
        line.m_pSeries = &it->second;
    }
    if (line.m_bActive != 1)
    {
        line.m_bActive = 1;
        pElement->SetForm(2);
    }
    // A series shorter than its window paints nothing past its last value.
    if (line.m_nPosition < 0 ||
        static_cast<std::size_t>(line.m_nPosition) >= line.m_pSeries->size())
        return;
    const double dValue = (*line.m_pSeries)[static_cast<std::size_t>(line.m_nPosition)];
    if (std::isnan(dValue)) // a gap in the recorded data has no colour
        return;
    const std::array<float, 3> c = ColourOfValue(dValue);
    pElement->SetColor2R(c[0]);
    pElement->SetColor2G(c[1]);
    pElement->SetColor2B(c[2]);
}

// ---- Indicator and menu ----

void CGLRecipeManager::ToggleIndicator()
{
    CRecipeIndicatorHost* pHost = Host();
    if (m_bIndicatorShown != 0)
    {
        if (pHost != nullptr)
            pHost->CloseIndicator(*this);
        m_bIndicatorShown = 0;
        return;
    }
    m_bIndicatorShown = 1;
    if (pHost != nullptr)
        pHost->OpenIndicator(*this);
}

void CGLRecipeManager::ShowContextMenu()
{
    TrackElementMenu(8, 396, this);
}

void CGLRecipeManager::CustomizeContextMenu(CPopupMenu& menu)
{
    if (menu.GetItemCount() > INDICATOR_ITEM)
        menu.SetItemText(INDICATOR_ITEM,
                         m_bIndicatorShown != 0 ? "インジケータ消去(&H)" : "インジケータ表示(&S)");
}

std::array<std::int32_t, 4> CGLRecipeManager::ClampIntoArea(const std::array<std::int32_t, 4>& rect,
                                                            const std::array<std::int32_t, 4>& area)
{
    const bool bInside =
        rect[0] >= area[0] && rect[1] >= area[1] && rect[2] <= area[2] && rect[3] <= area[3];
    if (bInside)
        return rect;
    // Whatever edge it crosses, its right and bottom edges go to the area's; a window wider
    // than the area then starts at the left screen edge.
    const std::int64_t dx = std::int64_t{area[2]} - rect[2];
    const std::int64_t dy = std::int64_t{area[3]} - rect[3];
    std::int64_t l = rect[0] + dx, t = rect[1] + dy, r = area[2], b = area[3];
    if (l < 0)
        l = 0;
    auto clip = [](std::int64_t n)
    { return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, INT32_MIN, INT32_MAX)); };
    return {clip(l), clip(t), clip(r), clip(b)};
}

// ---- Archive ----

void CGLRecipeManager::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // A newer record is refused: what it adds after the ranges would be read as the next record's.
    const int nVer = ar.SerializeVersion(RECIPE_VERSION, "CGLRecipeManager");
    if (ar.IsStoring())
    {
        ar << m_nReserved1 << m_nStartTime << m_fElapsed;
        ar.WriteCount(static_cast<std::uint32_t>(m_aLines.size()));
        for (const SLine& line : m_aLines)
            ar << line.m_strElement << line.m_strRecipe << line.m_nStart << line.m_nEnd
               << line.m_nPosition << line.m_bActive;
        ar.WriteCount(static_cast<std::uint32_t>(m_Recipes.size()));
        for (const auto& [strName, aSeries] : m_Recipes)
        {
            ar << strName;
            ar.WriteValueArray(aSeries);
        }
        // Plain texts, not the relative path form: nothing opens these names, and the path form
        // would store the default names against the working folder, unlike every model saved.
        ar << m_strDataFile << m_strRecipeFile;
        ar << m_bIndicatorShown << m_nReserved2 << m_nLowLimit << m_nHighLimit;
        ar << m_aHighColour[0] << m_aHighColour[1] << m_aHighColour[2];
        ar << m_aLowColour[0] << m_aLowColour[1] << m_aLowColour[2];
        for (std::int32_t n : m_aIndicatorRect)
            ar << n;
        ar << m_aLuminance[0] << m_aLuminance[1] << m_aSaturation[0] << m_aSaturation[1];
        return;
    }
    // Read into a copy first: a damaged record leaves the manager as it was.
    CGLRecipeManager r;
    std::int32_t bShown = 0;
    ar >> r.m_nReserved1 >> r.m_nStartTime >> r.m_fElapsed;
    std::uint32_t nLines = ar.ReadCount();
    ar.CheckCount(nLines, 2 * 1 + 4 * 4);
    r.m_aLines.resize(nLines);
    for (SLine& line : r.m_aLines)
        ar >> line.m_strElement >> line.m_strRecipe >> line.m_nStart >> line.m_nEnd >>
            line.m_nPosition >> line.m_bActive;
    std::uint32_t nRecipes = ar.ReadCount();
    ar.CheckCount(nRecipes, 1 + 2);
    for (std::uint32_t i = 0; i < nRecipes; ++i)
    {
        std::string strName;
        ar >> strName;
        std::vector<double> aSeries;
        ar.ReadValueArray(aSeries);
        r.m_Recipes[strName] = std::move(aSeries);
    }
    ar >> r.m_strDataFile >> r.m_strRecipeFile;
    if (nVer >= RECIPE_V2_INDICATOR)
    {
        // The flag goes to a plain variable: the copy must not close an indicator when it goes.
        ar >> bShown >> r.m_nReserved2 >> r.m_nLowLimit >> r.m_nHighLimit;
        ar >> r.m_aHighColour[0] >> r.m_aHighColour[1] >> r.m_aHighColour[2];
        ar >> r.m_aLowColour[0] >> r.m_aLowColour[1] >> r.m_aLowColour[2];
        for (std::int32_t& n : r.m_aIndicatorRect)
            ar >> n;
    }
    if (nVer >= RECIPE_V3_RANGES)
        ar >> r.m_aLuminance[0] >> r.m_aLuminance[1] >> r.m_aSaturation[0] >> r.m_aSaturation[1];
    // The stream is still in step after a value that is no number, so the record is kept whole:
    // such a series value paints nothing in its second, and a colour part that is no number,
    // or an elapsed time that is no number of seconds (the run start sets it anew), counts as 0.
    if (!(std::fabs(r.m_fElapsed) < 1.0e18f)) // its whole seconds fit the time of day's sum
        r.m_fElapsed = 0.0f;
    for (std::array<float, 3>* pColour : {&r.m_aHighColour, &r.m_aLowColour})
        for (float& f : *pColour)
            if (std::isnan(f))
                f = 0.0f;
    m_nVersion = RECIPE_VERSION;
    m_nReserved1 = r.m_nReserved1;
    m_nReserved2 = r.m_nReserved2;
    m_nStartTime = r.m_nStartTime;
    m_fElapsed = r.m_fElapsed;
    m_aLines = std::move(r.m_aLines);
    m_Recipes = std::move(r.m_Recipes);
    m_strDataFile = std::move(r.m_strDataFile);
    m_strRecipeFile = std::move(r.m_strRecipeFile);
    m_nLowLimit = r.m_nLowLimit;
    m_nHighLimit = r.m_nHighLimit;
    m_aHighColour = r.m_aHighColour;
    m_aLowColour = r.m_aLowColour;
    m_aLuminance = r.m_aLuminance;
    m_aSaturation = r.m_aSaturation;
    m_aIndicatorRect = r.m_aIndicatorRect;
    if (m_bIndicatorShown != 0)
        ToggleIndicator(); // the indicator of what was there before goes
    if (bShown != 0)
    {
        // A rectangle from another screen is brought onto this one before the window opens.
        std::array<std::int32_t, 4> area{};
        if (Host() != nullptr && Host()->GetWorkArea(area))
            m_aIndicatorRect = ClampIntoArea(m_aIndicatorRect, area);
        ToggleIndicator();
    }
}

// ---- Drawing ----

namespace
{
// A pyramid with an equilateral base of circumradius L at height fBase and its tip at fTip.
void DrawPyramid(float L, float fBase, float fTip, bool bSolid)
{
    bSolid = bSolid && DrawnSolid(1) != 0; // its own edges while the Frames switch is on
    const float ax[3] = {-0.8660254f * L, 0.8660254f * L, 0.0f};
    const float az[3] = {0.5f * L, 0.5f * L, -L};
    if (bSolid)
    {
        glBegin(GL_TRIANGLES);
        for (int i = 0; i < 3; ++i)
        {
            const int j = (i + 1) % 3;
            glVertex3f(ax[i], fBase, az[i]);
            glVertex3f(ax[j], fBase, az[j]);
            glVertex3f(0.0f, fTip, 0.0f);
        }
        glVertex3f(ax[0], fBase, az[0]);
        glVertex3f(ax[2], fBase, az[2]);
        glVertex3f(ax[1], fBase, az[1]);
        glEnd();
        return;
    }
    glBegin(GL_LINES);
    for (int i = 0; i < 3; ++i)
    {
        const int j = (i + 1) % 3;
        glVertex3f(ax[i], fBase, az[i]);
        glVertex3f(ax[j], fBase, az[j]);
        glVertex3f(ax[i], fBase, az[i]);
        glVertex3f(0.0f, fTip, 0.0f);
    }
    glEnd();
}
} // namespace

void CGLRecipeManager::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyStateColor(m_fColor1R, m_fColor1G, m_fColor1B);
        // Filled whatever its Form: the Form the manager switches is that of the elements it
        // paints.
        const float L = m_fLength;
        DrawPyramid(L, 0.0f, 1.4142135f * L, true);
        DrawPyramid(L, L, 2.4142137f * L, true);
    }
    glPopMatrix();
}
