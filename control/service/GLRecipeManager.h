#pragma once

#include "elements/GLElement.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CGLRecipeManager;

// The colour indicator window of recipe managers. The shell installs one; without it (headless)
// a manager keeps only the flag that its indicator is shown.
class CRecipeIndicatorHost
{
public:
    virtual ~CRecipeIndicatorHost() = default;
    virtual void OpenIndicator(CGLRecipeManager& manager) = 0;
    virtual void CloseIndicator(CGLRecipeManager& manager) = 0;
    // The desktop's work area (left, top, right, bottom); false when there is none.
    virtual bool GetWorkArea(std::array<std::int32_t, 4>& area) = 0;
};
void SetRecipeIndicatorHost(CRecipeIndicatorHost* pHost);
CRecipeIndicatorHost* GetRecipeIndicatorHost();
// The document's command that opens or closes the selected recipe manager's indicator.
void RegisterRecipeManagerCommands();

// Red, green and blue bytes of a colour given as hue, luminance and saturation on the 0-240
// scale (hue 0 red, 80 green, 160 blue).
std::array<int, 3> HlsToRgb(int nHue, int nLuminance, int nSaturation);

// Plays recorded data series back on other elements as colours: each recipe line names an
// element, a series and a window of the day; while the simulated time of day lies in the window
// the element's second colour follows the series value on a blue-to-red scale and its Form is 2.
class CGLRecipeManager : public CGLElement
{
    DECLARE_SERIAL(CGLRecipeManager)
public:
    static constexpr int RECIPE_VERSION = 3;

    struct SLine
    {
        std::string m_strElement;
        std::string m_strRecipe;
        std::uint32_t m_nStart = 0; // seconds after midnight
        std::uint32_t m_nEnd = 0;
        std::int32_t m_nPosition = 0; // seconds since the line's start
        std::int32_t m_bActive = 0;
        // Found once and kept: the element (with its id, so a new element at a freed address is
        // not taken for it) and the series.
        CGLElement* m_pElement = nullptr;
        int m_nElementId = 0;
        const std::vector<double>* m_pSeries = nullptr;
    };

    CGLRecipeManager();
    ~CGLRecipeManager() override; // closes its indicator
    CGLRecipeManager(const CGLRecipeManager&) = delete;
    CGLRecipeManager& operator=(const CGLRecipeManager&) = delete;

    // ---- Simulation ----
    void InitializeElement() override;
    bool TakesSteps() override { return true; }
    void OnSimulationStart() override;
    int ResetForRun() override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;

    // ---- Drawing, menu, archive ----
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;
    void CustomizeContextMenu(CPopupMenu& menu) override;
    void Serialize(CArchive& ar) override;

    // Opens the indicator, or closes it when it is shown.
    virtual void ToggleIndicator();

    // ---- Schedule and series ----
    void AddLine(const std::string& strElement, const std::string& strRecipe, std::uint32_t nStart,
                 std::uint32_t nEnd);
    void SetRecipe(const std::string& strRecipe, std::vector<double> aSeries);
    const std::vector<SLine>& GetLines() const { return m_aLines; }
    const std::map<std::string, std::vector<double>>& GetRecipes() const { return m_Recipes; }
    // The second colour the scale gives for a value, and the scale's hue, luminance and
    // saturation for a value within the limits.
    std::array<float, 3> ColourOfValue(double dValue) const;
    std::array<int, 3> ScaleHls(double dValue) const;

    // ---- Settings ----
    int GetStartTime() const { return m_nStartTime; }
    void SetStartTime(int n) { m_nStartTime = n; }
    float GetElapsedTime() const { return m_fElapsed; }
    void SetLimits(int nLow, int nHigh)
    {
        m_nLowLimit = nLow;
        m_nHighLimit = nHigh;
    }
    int GetLowLimit() const { return m_nLowLimit; }
    int GetHighLimit() const { return m_nHighLimit; }
    void SetHighColour(float r, float g, float b) { m_aHighColour = {r, g, b}; }
    void SetLowColour(float r, float g, float b) { m_aLowColour = {r, g, b}; }
    const std::array<float, 3>& GetHighColour() const { return m_aHighColour; }
    const std::array<float, 3>& GetLowColour() const { return m_aLowColour; }
    void SetLuminanceRange(int nLow, int nHigh) { m_aLuminance = {nLow, nHigh}; }
    void SetSaturationRange(int nLow, int nHigh) { m_aSaturation = {nLow, nHigh}; }
    const std::array<std::int32_t, 2>& GetLuminanceRange() const { return m_aLuminance; }
    const std::array<std::int32_t, 2>& GetSaturationRange() const { return m_aSaturation; }
    bool IsIndicatorShown() const { return m_bIndicatorShown != 0; }
    const std::array<std::int32_t, 4>& GetIndicatorRect() const { return m_aIndicatorRect; }
    void SetIndicatorRect(const std::array<std::int32_t, 4>& rect) { m_aIndicatorRect = rect; }
    const std::string& GetRecipeDataFileName() const { return m_strDataFile; }
    const std::string& GetRecipeFileName() const { return m_strRecipeFile; }

    // Moves a rectangle that does not lie wholly inside the area so that its right and bottom
    // edges are the area's, its left edge no further left than 0.
    static std::array<std::int32_t, 4> ClampIntoArea(const std::array<std::int32_t, 4>& rect,
                                                     const std::array<std::int32_t, 4>& area);

private:
    CGLElement* FindLineElement(SLine& line);
    void PaintLine(SLine& line);

    std::int32_t m_nVersion = RECIPE_VERSION;
    std::string m_strDataFile = "data.dat";
    std::string m_strRecipeFile = "recipe.dat";
    float m_fElapsed = 0.0f;       // s since the run start
    std::int32_t m_nStartTime = 0; // s after midnight at the run start
    std::int32_t m_nReserved1 = 0;
    std::int32_t m_nReserved2 = 0;
    std::int32_t m_bIndicatorShown = 0;
    std::int32_t m_nLowLimit = 0;
    std::int32_t m_nHighLimit = 120;
    std::array<float, 3> m_aHighColour{1.0f, 0.0f, 0.0f};
    std::array<float, 3> m_aLowColour{0.1f, 0.1f, 0.1f};
    std::array<std::int32_t, 2> m_aLuminance{60, 120};
    std::array<std::int32_t, 2> m_aSaturation{240, 240};
    std::array<std::int32_t, 4> m_aIndicatorRect{};
    std::vector<SLine> m_aLines;
    std::map<std::string, std::vector<double>> m_Recipes;
};
