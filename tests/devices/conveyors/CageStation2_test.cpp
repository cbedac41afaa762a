#include "ConveyerTestKit.h"
#include "CurveTestKit.h"
#include "control/CageSections.h"
#include "customer/TobrelPallet.h"
#include "devices/conveyors/GLCageStation2.h"
#include "devices/conveyors/GLDimlo.h"
#include "elements/ElementMenu.h"
#include "platform/Archive.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct CCageLine
{
    explicit CCageLine(int nWay = 0)
    {
        pStation = model.Add(new CGLCageStation2(0.0f, 0.0f, 0.0f, "ST", 0, &model.m_doc));
        pStation->SetNyukoFunction(nWay);
        pStation->GetCreatedNames(names);
        pSink = model.Add(new CTestSink);
        pSink->m_bAccept = false;
        CConveyerModel::Link(pStation, pSink);
    }
    void Stack(int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(pStation->GetInputSection()->AddBox(model.AddLoad("B" + std::to_string(i))),
                      1);
    }
    std::vector<float> Colour() const
    {
        return {pStation->m_fColor1R, pStation->m_fColor1G, pStation->m_fColor1B};
    }

    CConveyerModel model;
    CGLCageStation2* pStation = nullptr;
    CTestSink* pSink = nullptr;
    std::vector<std::string> names;
};
} // namespace

TEST(CGLCageStation2, NewStationHoldsItsCageAndAnswersRoomForLoadsNotCages)
{
    CCageLine line;
    ASSERT_EQ(line.names.size(), 3u);
    EXPECT_EQ(line.names[0].rfind("CAGE2_INPUT_", 0), 0u);
    EXPECT_EQ(line.names[1].rfind("CAGE2_OUTPUT_", 0), 0u);
    EXPECT_EQ(line.names[2].rfind("CAGE2_PALLET_", 0), 0u);
    ASSERT_NE(line.pStation->GetCage(), nullptr);
    EXPECT_EQ(line.pStation->GetCage()->GetForm(), 5);
    EXPECT_EQ(line.pStation->GetLoadCount(), 0);
    CTestLoad* pBox = line.model.AddLoad("BOX");
    auto* pSecond = line.model.Add(new CTobrelPallet);
    EXPECT_FLOAT_EQ(line.pStation->GetFreeRoom(nullptr, pBox), 10.0f);
    EXPECT_FLOAT_EQ(line.pStation->GetFreeRoom(nullptr, pSecond), 0.0f);
    EXPECT_EQ(line.pStation->AddBox(pSecond), 0);
}

TEST(CGLCageStation2, RemovingTheStationRemovesItsSectionsAndCage)
{
    CCageLine line;
    line.Stack(2);
    const std::size_t nBefore = line.model.m_doc.GetElementCount();
    line.model.m_doc.RemoveElement(line.pStation, 1);
    for (const std::string& strName : line.names)
        EXPECT_EQ(line.model.m_doc.FindElementByName(strName), nullptr) << strName;
    EXPECT_LE(line.model.m_doc.GetElementCount(), nBefore - 4);
}

TEST(CGLCageStation2, FillingShowsInTheColourAndTheFullCageRefuses)
{
    CCageLine line;
    line.pStation->SetDePalletCount(1);
    line.pStation->SetDePalletCount(0);
    EXPECT_EQ(line.pStation->GetDePalletCount(), 5);
    const std::vector<float> kLow = {0.6f, 0.6f, 0.5f}, kMid = {0.8f, 0.8f, 0.1f},
                             kFull = {0.9f, 0.4f, 0.4f};
    const std::vector<float>* aExpected[] = {&kLow, &kLow, &kMid, &kMid, &kMid, &kFull};
    for (int nCount = 0; nCount <= 5; ++nCount)
    {
        if (nCount > 0)
            line.Stack(1);
        line.model.Step();
        EXPECT_EQ(line.Colour(), *aExpected[nCount]) << nCount;
    }
    EXPECT_EQ(line.pStation->GetLoadCount(), 5);
    CTestLoad* pMore = line.model.AddLoad("MORE");
    EXPECT_FLOAT_EQ(line.pStation->GetInputSection()->GetFreeRoom(nullptr, pMore), 0.0f);
    EXPECT_EQ(line.pStation->GetInputSection()->AddBox(pMore), 0);
}

TEST(CGLCageStation2, WayZeroReleasesTheLastLoadFirstAndKeepsARefusedOne)
{
    CCageLine line;
    line.Stack(3);
    line.model.Step(); // the sink refuses: the load goes back into the cage
    EXPECT_EQ(line.pStation->GetLoadCount(), 3);
    EXPECT_EQ(line.pStation->GetCage()->GetLoadCount(), 3);
    line.pSink->m_bAccept = true;
    line.model.Step(3);
    ASSERT_EQ(line.pSink->m_Arrived.size(), 3u);
    EXPECT_EQ(line.pSink->m_Arrived[0]->GetName(), "B2");
    EXPECT_EQ(line.pSink->m_Arrived[2]->GetName(), "B0");
    EXPECT_EQ(line.pStation->GetLoadCount(), 0);
}

TEST(CGLCageStation2, WayOneHandsTheLoadedCageOnAndTakesTheNext)
{
    CCageLine line(1);
    line.Stack(2);
    CTobrelPallet* pCage = line.pStation->GetCage();
    line.pSink->m_bAccept = true;
    line.model.Step();
    ASSERT_EQ(line.pSink->m_Arrived.size(), 1u);
    EXPECT_EQ(line.pSink->m_Arrived[0], pCage);
    // The output section has no next element, so no load left the cage.
    EXPECT_EQ(pCage->GetLoadCount(), 2);
    EXPECT_EQ(line.pStation->GetCage(), nullptr);
    EXPECT_EQ(line.pStation->GetLoadCount(), 0);

    auto* pNext = line.model.Add(new CTobrelPallet);
    pNext->AddBox(line.model.AddLoad("X"));
    EXPECT_FLOAT_EQ(line.pStation->GetFreeRoom(nullptr, pNext), 10.0f);
    ASSERT_EQ(line.pStation->AddBox(pNext), 1);
    EXPECT_EQ(line.pStation->GetLoadCount(), 1);
}

TEST(CGLCageStation2, RecordsRoundTripAndVersionTwoSplitsTheWayWord)
{
    CGLCageStation2 station;
    station.SetDePalletCount(7);
    station.SetPalletForm(3);
    station.SetNyukoFunction(1);
    const std::vector<std::uint8_t> aBytes = StoreRecord(station);
    CGLCageStation2 copy;
    EXPECT_EQ(LoadRecord(copy, aBytes), 0u);
    EXPECT_EQ(copy.GetDePalletCount(), 7);
    EXPECT_EQ(copy.GetPalletForm(), 3);
    EXPECT_EQ(copy.GetNyukoFunction(), 1);
    EXPECT_EQ(StoreRecord(copy), aBytes);

    struct
    {
        int nVersion, nStored, nWay, nForm;
    } const aCases[] = {{2, 2, 0, 2}, {2, 1, 1, 1}, {1, 7, 0, 0}};
    for (const auto& c : aCases)
    {
        CArchive ar;
        CGLElement plain;
        plain.Serialize(ar);
        ar << std::int32_t{c.nVersion} << static_cast<CGLElement*>(nullptr)
           << static_cast<CGLElement*>(nullptr);
        ar << std::int32_t{5} << std::int32_t{0} << std::int32_t{c.nStored} << std::int32_t{1}
           << std::int32_t{0};
        if (c.nVersion > 1)
            ar << std::int32_t{0};
        CGLCageStation2 old;
        EXPECT_EQ(LoadRecord(old, ar.GetBuffer()), 0u);
        EXPECT_EQ(old.GetNyukoFunction(), c.nWay) << c.nVersion << c.nStored;
        EXPECT_EQ(old.GetPalletForm(), c.nForm) << c.nVersion << c.nStored;
    }
    // A referenced section of the wrong class is refused.
    CArchive bad;
    CGLElement plain;
    plain.Serialize(bad);
    CGLCageOutput wrong;
    bad << std::int32_t{3} << &wrong;
    CGLCageStation2 refused;
    EXPECT_THROW(LoadRecord(refused, bad.GetBuffer()), CArchiveException);
}

// The cage station tracks popup 4 of menu 458, the measuring conveyor popup 6 of 396: each the
// captions and the display switches.
TEST(CGLCageStation2, StationAndMeasuringConveyorShowTheirPopups)
{
    CGLCageStation2 station;
    CGLDimlo measuring;
    struct
    {
        CGLElement* pElement;
        unsigned int nMenuId;
        int nPosition;
    } const aCases[] = {{&station, 458, 4}, {&measuring, 396, 6}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nMenuId);
        CScopedMenuRecorder menus;
        c.pElement->ShowContextMenu();
        ASSERT_EQ(menus.GetTracked().size(), 1u);
        const CPopupMenu& shown = *menus.GetTracked()[0].m_pMenu;
        const std::unique_ptr<CMemoryMenu> pMenu = LoadElementMenu(c.nMenuId);
        const CPopupMenu* pPopup = pMenu->GetSubMenu(c.nPosition);
        ASSERT_NE(pPopup, nullptr);
        ASSERT_EQ(shown.GetItemCount(), pPopup->GetItemCount());
        std::vector<unsigned int> ids;
        for (int i = 0; i < shown.GetItemCount(); ++i)
        {
            EXPECT_EQ(shown.GetItemId(i), pPopup->GetItemId(i)) << i;
            ids.push_back(shown.GetItemId(i));
        }
        EXPECT_NE(std::find(ids.begin(), ids.end(), 33641u), ids.end()); // the names switch
    }
}
