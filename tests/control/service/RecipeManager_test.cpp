#include "control/service/GLRecipeManager.h"
#include "document/QoremuDoc.h"
#include "elements/ElementMenu.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "platform/Messages.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Records what the manager asks of its indicator window.
class CIndicatorRecorder : public CRecipeIndicatorHost
{
public:
    CIndicatorRecorder() { SetRecipeIndicatorHost(this); }
    ~CIndicatorRecorder() override { SetRecipeIndicatorHost(nullptr); }
    CIndicatorRecorder(const CIndicatorRecorder&) = delete;
    CIndicatorRecorder& operator=(const CIndicatorRecorder&) = delete;
    void OpenIndicator(CGLRecipeManager& m) override { m_aEvents.push_back(m.GetIndicatorRect()); }
    void CloseIndicator(CGLRecipeManager&) override { m_aEvents.push_back({-1, -1, -1, -1}); }
    bool GetWorkArea(std::array<std::int32_t, 4>& area) override
    {
        area = {0, 0, 1280, 1024};
        return true;
    }
    std::vector<std::array<std::int32_t, 4>> m_aEvents;
};
} // namespace

TEST(CGLRecipeManager, ColourScale)
{
    // Our own conversion on the 0-240 scale.
    struct
    {
        std::array<int, 3> hls, rgb;
    } const aConversions[] = {
        {{160, 60, 240}, {0, 0, 128}},  {{0, 120, 240}, {255, 0, 0}},
        {{80, 120, 240}, {0, 255, 0}},  {{80, 90, 240}, {0, 191, 0}},
        {{0, 240, 0}, {255, 255, 255}}, {{40, 120, 0}, {128, 128, 128}},
    };
    for (const auto& c : aConversions)
        EXPECT_EQ(HlsToRgb(c.hls[0], c.hls[1], c.hls[2]), c.rgb) << c.hls[0] << "," << c.hls[1];

    CGLRecipeManager m; // limits 0 and 120, luminance 60 to 120, saturation 240
    struct
    {
        double dValue;
        std::array<int, 3> hls;
    } const aScale[] = {{0, {160, 60, 240}}, {60, {80, 90, 240}}, {120, {0, 120, 240}}};
    for (const auto& c : aScale)
    {
        EXPECT_EQ(m.ScaleHls(c.dValue), c.hls) << c.dValue;
        const std::array<int, 3> rgb = HlsToRgb(c.hls[0], c.hls[1], c.hls[2]);
        EXPECT_EQ(m.ColourOfValue(c.dValue),
                  (std::array<float, 3>{rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f}));
    }
    // At the high limit the scale; above it the high colour, below the low limit the low one.
    EXPECT_EQ(m.ColourOfValue(120.0), (std::array<float, 3>{1.0f, 0.0f, 0.0f}));
    m.SetHighColour(0.9f, 0.8f, 0.7f);
    EXPECT_EQ(m.ColourOfValue(120.001), (std::array<float, 3>{0.9f, 0.8f, 0.7f}));
    EXPECT_EQ(m.ColourOfValue(-0.5), (std::array<float, 3>{0.1f, 0.1f, 0.1f}));
    // Ranges whose ends lie further apart than a 32-bit number reaches: at the high limit the
    // scale still gives the high ends.
    {
        CGLRecipeManager wide;
        wide.SetLuminanceRange(-2147483000, 1000);
        wide.SetSaturationRange(2147483000, -1000);
        EXPECT_EQ(wide.ScaleHls(120.0), (std::array<int, 3>{0, 1000, -1000}));
    }
    // Equal limits leave no scale: low colour up to the limit, high colour above.
    m.SetLimits(50, 50);
    EXPECT_EQ(m.ColourOfValue(50.0), (std::array<float, 3>{0.1f, 0.1f, 0.1f}));
    EXPECT_EQ(m.ColourOfValue(50.5), (std::array<float, 3>{0.9f, 0.8f, 0.7f}));
}

TEST(CGLRecipeManager, PaintsALineThroughItsWindow)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    auto* pManager = new CGLRecipeManager;
    pManager->m_strName = "RECIPE_MANAGER_1";
    auto* pShown = new CGLElement;
    pShown->m_strName = "CONVEYER_1";
    for (CGLElement* p : {static_cast<CGLElement*>(pManager), pShown})
    {
        p->SetDocument(&doc);
        doc.AddElement(p, true);
    }
    std::vector<double> aSeries;
    for (int i = 0; i < 10; ++i)
        aSeries.push_back(i * 12.0); // 0 .. 108
    pManager->SetRecipe("R", aSeries);
    pManager->AddLine("CONVEYER_1", "R", 28800, 28809);
    pManager->SetStartTime(28795);
    pManager->ResetForRun();
    doc.SetClockFromSeconds(0, 3725); // a run clock left at 01:02:05
    pManager->OnSimulationStart();
    // The run start sets the day's time and starts the run clock at midnight of the start date.
    EXPECT_EQ(doc.GetTimeText(), "07:59:55");
    EXPECT_EQ(doc.GetRunTimeText(), "00:00:00");

    // Quarter-second steps: seconds 0 to 4 leave the element alone, 5 to 14 paint it with
    // positions 0 to 9, the first step of second 15 ends the line.
    std::vector<int> aPositions;
    int nFirstForm2 = -1, nFirstForm0 = -1;
    for (int nStep = 0; nStep < 16 * 4; ++nStep)
    {
        pManager->TransferStep(0.25f, 0, nullptr);
        const CGLRecipeManager::SLine& line = pManager->GetLines()[0];
        if (line.m_bActive != 0)
        {
            if (nFirstForm2 < 0)
                nFirstForm2 = nStep;
            if (aPositions.empty() || aPositions.back() != line.m_nPosition)
            {
                aPositions.push_back(line.m_nPosition);
                const std::array<float, 3> c =
                    pManager->ColourOfValue(aSeries[static_cast<std::size_t>(line.m_nPosition)]);
                EXPECT_EQ((std::array<float, 3>{pShown->m_fColor2R, pShown->m_fColor2G,
                                                pShown->m_fColor2B}),
                          c);
            }
            EXPECT_EQ(pShown->m_nForm, 2);
        }
        else if (nFirstForm2 >= 0 && nFirstForm0 < 0)
            nFirstForm0 = nStep;
    }
    EXPECT_EQ(nFirstForm2, 5 * 4);
    EXPECT_EQ(nFirstForm0, 15 * 4);
    EXPECT_EQ(pShown->m_nForm, 0);
    EXPECT_EQ(aPositions, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(messages.GetCount(), 0u);

    // An element or recipe that cannot be found is reported on each step of its window. A
    // later line listed first ends the walk before an earlier one.
    struct
    {
        const char* pszCase;
        const char* pszElement;
        const char* pszRecipe;
        const char* pszReport;
    } const aCases[] = {
        {"no element", "NONE", "R", "没有发现装置「NONE」。"},
        {"no recipe", "CONVEYER_1", "Q", "文件中没有处方「Q」。"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CGLRecipeManager other;
        other.SetDocument(&doc);
        other.SetRecipe("R", aSeries);
        other.AddLine(c.pszElement, c.pszRecipe, 0, 100);
        other.AddLine("CONVEYER_1", "R", 0, 100);
        messages.Clear();
        other.TransferStep(1.0f, 0, nullptr);
        other.TransferStep(1.0f, 0, nullptr);
        EXPECT_TRUE(messages.Contains(c.pszReport));
        EXPECT_EQ(other.GetLines()[0].m_bActive, 0);
    }
    // A line may name its own manager: it is found and painted like any other element.
    {
        auto* pSelf = new CGLRecipeManager;
        pSelf->m_strName = "RECIPE_MANAGER_2";
        pSelf->SetDocument(&doc);
        doc.AddElement(pSelf, true);
        pSelf->SetRecipe("R", aSeries);
        pSelf->AddLine("RECIPE_MANAGER_2", "R", 0, 100);
        messages.Clear();
        pSelf->TransferStep(1.0f, 0, nullptr);
        pSelf->TransferStep(1.0f, 0, nullptr);
        EXPECT_EQ(messages.GetCount(), 0u);
        EXPECT_EQ(pSelf->GetLines()[0].m_bActive, 1);
        EXPECT_EQ(pSelf->m_nForm, 2);
        const std::array<float, 3> c12 = pSelf->ColourOfValue(12.0);
        EXPECT_EQ((std::array<float, 3>{pSelf->m_fColor2R, pSelf->m_fColor2G, pSelf->m_fColor2B}),
                  c12);
    }
    CGLRecipeManager outOfOrder;
    outOfOrder.SetDocument(&doc);
    outOfOrder.SetRecipe("R", aSeries);
    outOfOrder.AddLine("CONVEYER_1", "R", 50, 100);
    outOfOrder.AddLine("CONVEYER_1", "R", 0, 100);
    outOfOrder.TransferStep(1.0f, 0, nullptr);
    EXPECT_EQ(outOfOrder.GetLines()[1].m_bActive, 0);
    // Past the end of a short series nothing is painted; the line stays active.
    CGLRecipeManager shortSeries;
    shortSeries.SetDocument(&doc);
    shortSeries.SetRecipe("S", {60.0});
    shortSeries.AddLine("CONVEYER_1", "S", 0, 100);
    pShown->SetColor2(0.5f, 0.5f, 0.5f);
    shortSeries.TransferStep(1.0f, 0, nullptr);
    const std::array<float, 3> c60 = shortSeries.ColourOfValue(60.0);
    EXPECT_EQ(pShown->m_fColor2G, c60[1]);
    pShown->SetColor2(0.5f, 0.5f, 0.5f);
    shortSeries.TransferStep(1.0f, 0, nullptr);
    EXPECT_EQ(pShown->m_fColor2G, 0.5f);
    EXPECT_EQ(shortSeries.GetLines()[0].m_bActive, 1);
}

TEST(CGLRecipeManager, LimitsSetTheWrongWayRoundPaintByTheirColoursOnly)
{
    // A low limit above the high one leaves no scale between them: a value below the low
    // limit takes the low colour, one above the high limit the high colour, the low limit
    // itself included.
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    auto* pManager = new CGLRecipeManager;
    pManager->m_strName = "RECIPE_MANAGER_1";
    auto* pShown = new CGLElement;
    pShown->m_strName = "CONVEYER_1";
    for (CGLElement* p : {static_cast<CGLElement*>(pManager), pShown})
    {
        p->SetDocument(&doc);
        doc.AddElement(p, true);
    }
    pManager->SetLimits(100, 50);
    pManager->SetHighColour(0.9f, 0.8f, 0.7f);
    pManager->SetLowColour(0.1f, 0.2f, 0.3f);
    const std::array<float, 3> high{0.9f, 0.8f, 0.7f}, low{0.1f, 0.2f, 0.3f};
    struct
    {
        double dValue;
        std::array<float, 3> colour;
    } const aCases[] = {{100.0, high}, {70.0, low}, {120.0, high}, {40.0, low}, {50.0, low}};
    std::vector<double> aSeries;
    for (const auto& c : aCases)
        aSeries.push_back(c.dValue);
    pManager->SetRecipe("R", aSeries);
    pManager->AddLine("CONVEYER_1", "R", 0, 100);
    pManager->ResetForRun();
    pManager->OnSimulationStart();
    for (const auto& c : aCases)
    {
        pManager->TransferStep(1.0f, 0, nullptr);
        EXPECT_EQ(
            (std::array<float, 3>{pShown->m_fColor2R, pShown->m_fColor2G, pShown->m_fColor2B}),
            c.colour)
            << c.dValue;
    }
    EXPECT_EQ(messages.GetCount(), 0u);
}

TEST(CGLRecipeManager, RecordsAndIndicator)
{
    CIndicatorRecorder indicator;
    CGLRecipeManager m;
    m.SetStartTime(3600);
    m.SetRecipe("R", {1.5, 2.5});
    m.SetRecipe("Empty", {});
    m.AddLine("A", "R", 10, 20);
    m.SetLimits(5, 95);
    m.SetHighColour(0.9f, 0.2f, 0.1f);
    m.SetLuminanceRange(50, 110);
    m.SetSaturationRange(200, 220);
    m.SetIndicatorRect({1200, 900, 1500, 1100}); // hangs over the right and bottom edges
    m.ToggleIndicator();
    ASSERT_TRUE(m.IsIndicatorShown());
    CArchive out;
    m.Serialize(out);
    indicator.m_aEvents.clear();

    // The stored rectangle is brought into the work area and the indicator opens.
    CGLRecipeManager copy;
    CArchive in(out.GetBuffer());
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(copy.GetStartTime(), 3600);
    ASSERT_EQ(copy.GetLines().size(), 1u);
    EXPECT_EQ(copy.GetLines()[0].m_nEnd, 20u);
    EXPECT_EQ(copy.GetRecipes(), m.GetRecipes());
    EXPECT_EQ(copy.GetHighLimit(), 95);
    EXPECT_EQ(copy.GetHighColour(), m.GetHighColour());
    EXPECT_EQ(copy.GetSaturationRange(), (std::array<std::int32_t, 2>{200, 220}));
    EXPECT_TRUE(copy.IsIndicatorShown());
    ASSERT_EQ(indicator.m_aEvents.size(), 1u);
    EXPECT_EQ(indicator.m_aEvents[0], (std::array<std::int32_t, 4>{980, 824, 1280, 1024}));
    copy.ToggleIndicator();
    EXPECT_FALSE(copy.IsIndicatorShown());
    EXPECT_EQ(indicator.m_aEvents.size(), 2u);

    // Rectangles: inside stays; any other goes to the area's bottom right corner, and one
    // wider than the area starts at the left screen edge.
    struct
    {
        std::array<std::int32_t, 4> rect, clamped;
    } const aClamps[] = {
        {{10, 10, 200, 100}, {10, 10, 200, 100}},
        {{-50, 20, 100, 120}, {1130, 924, 1280, 1024}},
        {{300, -40, 500, 60}, {1080, 924, 1280, 1024}},
        {{100, 10, 1500, 60}, {0, 974, 1280, 1024}},
    };
    for (const auto& c : aClamps)
        EXPECT_EQ(CGLRecipeManager::ClampIntoArea(c.rect, {0, 0, 1280, 1024}), c.clamped);

    // Older records: v2 has no ranges, v1 no indicator part either; a newer one is refused and a
    // damaged count leaves the manager as it was.
    CGLElement plain;
    CArchive base;
    plain.Serialize(base);
    const std::size_t nBase = base.GetBuffer().size();
    std::vector<std::uint8_t> bytes = out.GetBuffer();
    for (auto [nVersion, nDrop] : {std::pair{2, 16}, std::pair{1, 16 + 56}})
    {
        std::vector<std::uint8_t> old(bytes.begin(), bytes.end() - nDrop);
        old[nBase] = static_cast<std::uint8_t>(nVersion);
        CGLRecipeManager read;
        CArchive oldIn(old);
        read.Serialize(oldIn);
        EXPECT_EQ(oldIn.GetBytesLeft(), 0u) << nVersion;
        EXPECT_EQ(read.GetLuminanceRange(), (std::array<std::int32_t, 2>{60, 120}));
        EXPECT_EQ(read.GetHighLimit(), nVersion == 2 ? 95 : 120);
    }
    std::vector<std::uint8_t> newer = bytes;
    newer[nBase] = 4;
    CArchive newerIn(newer);
    EXPECT_THROW(copy.Serialize(newerIn), CArchiveException);
    std::vector<std::uint8_t> damaged = bytes;
    damaged[nBase + 16] = 0xFE; // the line count
    damaged[nBase + 17] = 0xFF;
    CArchive damagedIn(damaged);
    EXPECT_THROW(copy.Serialize(damagedIn), CArchiveException);
    EXPECT_EQ(copy.GetLines().size(), 1u);
}

TEST(CGLRecipeManager, AModelFileHoldingAValueThatIsNoNumberOpensWhole)
{
    // A model of CONVEYER_1, a recipe manager painting it and CONVEYER_2 after the manager,
    // saved to a file as the program saves it; each case spoils values of the manager before
    // the save. The series: 10, then the case's value, then 30, then beyond both limits.
    const double dNaN = std::numeric_limits<double>::quiet_NaN();
    const double dInf = std::numeric_limits<double>::infinity();
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const std::string strPath = (std::filesystem::temp_directory_path() /
                                 ("qoremu_recipe_manager_" + std::to_string(::getpid()) + ".emu"))
                                    .string();
    auto save = [&](double dSecond, const std::function<void(CGLRecipeManager&)>& spoil)
    {
        CQoremuDoc doc;
        auto* pShown = new CGLElement;
        pShown->m_strName = "CONVEYER_1";
        auto* pManager = new CGLRecipeManager;
        pManager->m_strName = "RECIPE_MANAGER_1";
        auto* pAfter = new CGLElement;
        pAfter->m_strName = "CONVEYER_2";
        for (CGLElement* p : {pShown, static_cast<CGLElement*>(pManager), pAfter})
        {
            p->SetDocument(&doc);
            doc.AddElement(p, true);
        }
        pManager->SetRecipe("R", {10.0, dSecond, 30.0, dInf, -dInf});
        pManager->AddLine("CONVEYER_1", "R", 0, 100);
        spoil(*pManager);
        CArchive ar(strPath, CArchive::store);
        doc.WriteModel(ar);
        ar.Close();
    };

    const std::array<float, 3> high{1.0f, 0.0f, 0.0f}, low{0.1f, 0.1f, 0.1f};
    struct
    {
        const char* pszCase;
        double dSecond;
        std::function<void(CGLRecipeManager&)> spoil;
        std::array<float, 3> high, low; // as the opened manager holds them
    } const aCases[] = {
        {"all numbers", 20.0, [](CGLRecipeManager&) {}, high, low},
        {"series", dNaN, [](CGLRecipeManager&) {}, high, low},
        {"high colour",
         20.0,
         [&](CGLRecipeManager& m) { m.SetHighColour(1.0f, fNaN, 0.5f); },
         {1.0f, 0.0f, 0.5f},
         low},
        {"low colour",
         20.0,
         [&](CGLRecipeManager& m) { m.SetLowColour(fNaN, 0.1f, fNaN); },
         high,
         {0.0f, 0.1f, 0.0f}},
        {"elapsed time", 20.0,
         [](CGLRecipeManager& m)
         { m.TransferStep(std::numeric_limits<float>::infinity(), 0, nullptr); },
         high, low},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CScopedMessageRecorder messages;
        save(c.dSecond, c.spoil);
        CQoremuDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(strPath));
        EXPECT_EQ(messages.GetCount(), 0u);
        // Nothing of the model is lost: the manager with all its series, and what follows it.
        auto* pManager = dynamic_cast<CGLRecipeManager*>(doc.FindElementByName("RECIPE_MANAGER_1"));
        CGLElement* pShown = doc.FindElementByName("CONVEYER_1");
        ASSERT_NE(pManager, nullptr);
        ASSERT_NE(pShown, nullptr);
        EXPECT_NE(doc.FindElementByName("CONVEYER_2"), nullptr);
        ASSERT_EQ(pManager->GetRecipes().count("R"), 1u);
        EXPECT_EQ(pManager->GetRecipes().at("R").size(), 5u);
        EXPECT_EQ(pManager->GetHighColour(), c.high);
        EXPECT_EQ(pManager->GetLowColour(), c.low);

        // The run paints second by second; a value that is no number leaves the colour of the
        // second before it.
        pManager->ResetForRun();
        pManager->OnSimulationStart();
        std::vector<std::array<float, 3>> aPainted;
        for (int i = 0; i < 5; ++i)
        {
            pManager->TransferStep(1.0f, 0, nullptr);
            aPainted.push_back({pShown->m_fColor2R, pShown->m_fColor2G, pShown->m_fColor2B});
        }
        EXPECT_EQ(pShown->m_nForm, 2);
        EXPECT_EQ(aPainted[0], pManager->ColourOfValue(10.0));
        EXPECT_EQ(aPainted[1],
                  std::isnan(c.dSecond) ? aPainted[0] : pManager->ColourOfValue(c.dSecond));
        EXPECT_EQ(aPainted[2], pManager->ColourOfValue(30.0));
        EXPECT_EQ(aPainted[3], c.high);
        EXPECT_EQ(aPainted[4], c.low);
    }
    std::filesystem::remove(strPath);
}

TEST(CGLRecipeManager, MenuItemFollowsTheIndicator)
{
    CScopedMenuRecorder menus;
    CGLRecipeManager m;
    m.ShowContextMenu();
    m.ToggleIndicator();
    m.ShowContextMenu();
    const auto& tracked = menus.GetTracked();
    ASSERT_EQ(tracked.size(), 2u);
    EXPECT_EQ(tracked[0].m_pMenu->GetItemId(3), 33876u);
    EXPECT_EQ(tracked[0].m_pMenu->GetItemText(3), "インジケータ表示(&S)");
    EXPECT_EQ(tracked[1].m_pMenu->GetItemText(3), "インジケータ消去(&H)");
}

TEST(CGLRecipeManager, PlacedAndItsIndicatorToggledByTheDocumentCommands)
{
    CIndicatorRecorder indicator;
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnCreationCommand(33875));
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 1u);
    auto* p = dynamic_cast<CGLRecipeManager*>(doc.GetElements().front());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetName().rfind("RECIPE_MANAGER_", 0), 0u) << p->GetName();
    EXPECT_FLOAT_EQ(p->GetLength(), 0.2f);
    EXPECT_FLOAT_EQ(p->GetWidth(), 0.2f);
    EXPECT_FLOAT_EQ(p->GetHeight(), 0.2f);
    EXPECT_EQ((std::array<float, 3>{p->GetColor1R(), p->GetColor1G(), p->GetColor1B()}),
              (std::array<float, 3>{0.2f, 0.6f, 0.7f}));
    EXPECT_EQ(p->GetRecipeDataFileName(), "data.dat");
    EXPECT_EQ(p->GetRecipeFileName(), "recipe.dat");
    EXPECT_EQ(p->GetLowLimit(), 0);
    EXPECT_EQ(p->GetHighLimit(), 120);
    EXPECT_EQ(p->GetHighColour(), (std::array<float, 3>{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(p->GetLowColour(), (std::array<float, 3>{0.1f, 0.1f, 0.1f}));
    EXPECT_EQ(p->GetLuminanceRange(), (std::array<std::int32_t, 2>{60, 120}));
    EXPECT_EQ(p->GetSaturationRange(), (std::array<std::int32_t, 2>{240, 240}));
    EXPECT_FALSE(p->IsIndicatorShown());

    // The indicator command opens the selected manager's indicator, and closes it again.
    doc.SelectElement(p);
    ASSERT_TRUE(doc.OnCreationCommand(33876));
    EXPECT_TRUE(p->IsIndicatorShown());
    ASSERT_TRUE(doc.OnCreationCommand(33876));
    EXPECT_FALSE(p->IsIndicatorShown());
    EXPECT_EQ(indicator.m_aEvents.size(), 2u);
}

// A model file of CONVEYER_1 and a switched-off recipe manager painting it from 08:00:00 to
// 08:00:09, the day starting at 07:59:55, run in the document's quarter-second steps. Saved in the
// middle of the window and opened again, the copy's run starts the day anew at its start time.
TEST(CGLRecipeManager, AModelRunPaintsTheWindowWhateverThePowerAndASavedCopyStartsTheDayAgain)
{
    CScopedMessageRecorder messages;
    const std::string strPath = (std::filesystem::temp_directory_path() /
                                 ("qoremu_recipe_window_" + std::to_string(::getpid()) + ".emu"))
                                    .string();
    std::vector<double> aSeries;
    for (int i = 0; i < 10; ++i)
        aSeries.push_back(i * 12.0);
    {
        CQoremuDoc doc;
        auto* pShown = new CGLElement;
        pShown->m_strName = "CONVEYER_1";
        auto* pManager = new CGLRecipeManager;
        pManager->m_strName = "RECIPE_MANAGER_1";
        for (CGLElement* p : {pShown, static_cast<CGLElement*>(pManager)})
        {
            p->SetDocument(&doc);
            doc.AddElement(p, true);
        }
        pManager->SetRecipe("R", aSeries);
        pManager->AddLine("CONVEYER_1", "R", 28800, 28809);
        pManager->SetStartTime(28795);
        pManager->SetPowerValue(0);
        CArchive ar(strPath, CArchive::store);
        doc.WriteModel(ar);
        ar.Close();
    }
    struct SSeen
    {
        int nFirstForm2 = -1, nFirstForm0 = -1;
        std::vector<int> aPositions;
        std::string strClock; // after the first step
    };
    // Runs nSteps quarter-second steps of the opened model, from step nFrom on.
    const auto run = [&](CQoremuDoc& doc, int nFrom, int nSteps, SSeen& seen)
    {
        auto* pManager = dynamic_cast<CGLRecipeManager*>(doc.FindElementByName("RECIPE_MANAGER_1"));
        CGLElement* pShown = doc.FindElementByName("CONVEYER_1");
        ASSERT_NE(pManager, nullptr);
        ASSERT_NE(pShown, nullptr);
        for (int nStep = nFrom; nStep < nFrom + nSteps; ++nStep)
        {
            doc.SimulationStep();
            if (nStep == 0)
                seen.strClock = doc.GetTimeText();
            const CGLRecipeManager::SLine& line = pManager->GetLines()[0];
            if (pShown->m_nForm == 2 && line.m_bActive == 1)
            {
                if (seen.nFirstForm2 < 0)
                    seen.nFirstForm2 = nStep;
                if (seen.aPositions.empty() || seen.aPositions.back() != line.m_nPosition)
                {
                    seen.aPositions.push_back(line.m_nPosition);
                    EXPECT_EQ((std::array<float, 3>{pShown->m_fColor2R, pShown->m_fColor2G,
                                                    pShown->m_fColor2B}),
                              pManager->ColourOfValue(
                                  aSeries[static_cast<std::size_t>(line.m_nPosition)]));
                }
            }
            else if (pShown->m_nForm == 0 && seen.nFirstForm2 >= 0 && seen.nFirstForm0 < 0)
                seen.nFirstForm0 = nStep;
        }
    };
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(strPath));
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.25);
    doc.SetMaxSubStep(0.25);
    doc.StartSimulation();
    SSeen first;
    run(doc, 0, 8 * 4, first); // to the middle of the window: second 7 painted position 2
    {
        CArchive ar(strPath, CArchive::store);
        doc.WriteModel(ar);
        ar.Close();
    }
    run(doc, 8 * 4, 8 * 4, first);
    EXPECT_EQ(first.strClock, "07:59:55");
    EXPECT_EQ(first.nFirstForm2, 5 * 4);
    EXPECT_EQ(first.nFirstForm0, 15 * 4);
    EXPECT_EQ(first.aPositions, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    CQoremuDoc copy;
    ASSERT_TRUE(copy.OnOpenDocument(strPath));
    std::filesystem::remove(strPath);
    auto* pSaved = dynamic_cast<CGLRecipeManager*>(copy.FindElementByName("RECIPE_MANAGER_1"));
    ASSERT_NE(pSaved, nullptr);
    EXPECT_EQ(pSaved->GetElapsedTime(), 8.0f);
    EXPECT_EQ(pSaved->GetLines()[0].m_nPosition, 2);
    EXPECT_EQ(pSaved->GetLines()[0].m_bActive, 1);
    copy.SetFixedStepMode(true);
    copy.SetFixedStep(0.25);
    copy.SetMaxSubStep(0.25);
    copy.StartSimulation();
    SSeen again;
    run(copy, 0, 16 * 4, again);
    EXPECT_EQ(again.strClock, "07:59:55");
    EXPECT_EQ(pSaved->GetLines()[0].m_bActive, 0);
    EXPECT_EQ(again.nFirstForm2, 0); // the element was saved in its Form 2
    EXPECT_EQ(again.nFirstForm0, 15 * 4);
    EXPECT_EQ(again.aPositions, (std::vector<int>{2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(messages.GetCount(), 0u);
}

// The elapsed time counts from the start of each run: a reset leaves what the last run reached,
// and the first step of the next run counts from 0 again.
TEST(CGLRecipeManager, EachRunCountsItsTimeFromItsOwnStart)
{
    CScopedTestClock clock;
    CQoremuDoc doc;
    auto* pManager = dynamic_cast<CGLRecipeManager*>(
        doc.PlaceElementOfClass("CGLRecipeManager", "RECIPE_MANAGER_"));
    ASSERT_NE(pManager, nullptr);
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.5);
    const auto runFor = [&](int nSteps)
    {
        doc.OnSimulationStartStop();
        for (int i = 0; i < nSteps; ++i)
        {
            clock.Advance(0.5);
            doc.SimulationStep();
        }
        doc.OnSimulationStartStop();
    };
    runFor(20);
    EXPECT_NEAR(pManager->GetElapsedTime(), 10.0f, 1e-4f);
    doc.OnSimulationReset();
    EXPECT_NEAR(pManager->GetElapsedTime(), 10.0f, 1e-4f);
    runFor(1);
    EXPECT_NEAR(pManager->GetElapsedTime(), 0.5f, 1e-5f);
    doc.CloseDocument();
}
